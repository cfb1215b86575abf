#!/usr/bin/perl
# Serial ports of a test's own for the Wine prefix it runs in: for each port
# number given, a pseudo-terminal held open here and the prefix's
# dosdevices\comN linked to its other end, which Wine then opens as COMn.
# A link already there is set aside and put back at the end.
#   serial_port_holder.pl CONTROL_FOLDER DOSDEVICES_FOLDER PORT...
# A port given as -N is made missing instead: comN links to a socket, which
# Wine cannot open as a device.
# Wine hands a Unix program started from Windows no pipe it could talk
# through, so the test and this script talk through files in CONTROL_FOLDER:
# this script writes "ready" ("comN /dev/pts/M" a line) once the ports are
# there, or "failed" with the reason; the test makes "stop" when it is done,
# and this script writes "done" once the prefix is as it was. Without a
# "stop" the ports go after MAX_SECONDS, so that a test that died leaves
# nothing behind for long.
use strict;
use warnings;
use IO::Handle;
use POSIX ();
use Socket;

# What the Wine process that started this one had open (its line to the
# Wine server among them) stays with it: a Wine server that still sees a
# client's descriptor open after the client ended waits for it.
POSIX::close($_) for 3 .. 1023;
open(STDIN, "<", "/dev/null");
open(STDOUT, ">", "/dev/null");
open(STDERR, ">", "/dev/null");

my $max_seconds = 900;
my ($control, $folder, @ports) = @ARGV;
my (@made, @saved, @children);
my ($socket, $socket_path);

sub say_in {
    my ($name, $text) = @_;
    open(my $file, ">", "$control/$name.part") or return;
    print $file $text;
    close $file;
    rename "$control/$name.part", "$control/$name";
}

sub cleanup {
    unlink $_ for @made;
    rename "$_.velmaro-saved", $_ for @saved;
    @made = ();
    @saved = ();
    kill "TERM", @children if @children;
    waitpid($_, 0) for @children;
    @children = ();
    unlink $socket_path if defined $socket_path;
}

sub fail {
    cleanup();
    say_in("failed", "@_\n");
    exit 1;
}

$SIG{TERM} = $SIG{HUP} = $SIG{INT} = sub { cleanup(); say_in("done", ""); exit 0; };
die "usage: serial_port_holder.pl CONTROL_FOLDER DOSDEVICES_FOLDER PORT...\n" unless defined $control && -d $control;
fail("no dosdevices folder \"" . ($folder // "") . "\"") unless defined $folder && -d $folder;
fail("no port given") unless @ports;

# Each pseudo-terminal is opened by a child of its own, in a session of its
# own, whose controlling terminal it becomes: otherwise the first session
# leader to open it would take it, and the Wine server, which opens files
# for its clients and leads a session, would get a hangup when it closes.
sub hold_terminal {
    my ($answer) = @_;
    $SIG{HUP} = $SIG{TERM} = $SIG{INT} = sub { exit 0; };
    POSIX::setsid();
    # posix_openpt, unlockpt and ptsname, as their ioctls (TIOCSPTLCK, TIOCGPTN).
    open(my $master, "+<", "/dev/ptmx") or do { print $answer "error /dev/ptmx: $!\n"; exit 1; };
    my $unlocked = pack("i", 0);
    ioctl($master, 0x40045431, $unlocked) or do { print $answer "error unlock: $!\n"; exit 1; };
    my $number = pack("I", 0);
    ioctl($master, 0x80045430, $number) or do { print $answer "error ptsname: $!\n"; exit 1; };
    my $terminal = "/dev/pts/" . unpack("I", $number);
    open(my $slave, "+<", $terminal) or do { print $answer "error $terminal: $!\n"; exit 1; };
    print $answer "$terminal\n";
    close $answer;
    my $parent = getppid();
    my $until = time + $max_seconds;
    select(undef, undef, undef, 0.1) while getppid() == $parent && time < $until;
    exit 0;
}

my $report = "";
for my $argument (@ports) {
    fail("\"$argument\" is no port number") unless $argument =~ /^(-?)([1-9][0-9]{0,2})$/;
    my ($absent, $port) = ($1, $2);
    my $link = "$folder/com$port";
    if (-l $link || -e $link) {
        rename $link, "$link.velmaro-saved" or fail("set aside $link: $!");
        push @saved, $link;
    }
    if ($absent) {
        # Without a link, or with a link to nothing, Wine takes COMn for the
        # machine's own /dev/ttyS(n-1); a socket it cannot open as a device.
        unless (defined $socket_path) {
            $socket_path = "/tmp/velmaro-absent-port-$$.sock";
            unlink $socket_path;
            socket($socket, AF_UNIX, SOCK_STREAM, 0) or fail("socket: $!");
            bind($socket, pack_sockaddr_un($socket_path)) or fail("bind $socket_path: $!");
        }
        symlink $socket_path, $link or fail("link $link to $socket_path: $!");
        push @made, $link;
        $report .= "com$port none\n";
        next;
    }
    pipe(my $from_child, my $to_parent) or fail("pipe: $!");
    my $child = fork();
    fail("fork: $!") unless defined $child;
    if ($child == 0) {
        close $from_child;
        $to_parent->autoflush(1);
        hold_terminal($to_parent);
    }
    push @children, $child;
    close $to_parent;
    my $terminal = <$from_child> // "error no answer\n";
    close $from_child;
    chomp $terminal;
    fail("com$port: $terminal") if $terminal =~ /^error/;
    symlink $terminal, $link or fail("link $link to $terminal: $!");
    push @made, $link;
    $report .= "com$port $terminal\n";
}
say_in("ready", $report);
# Nothing here reads what is written to a port: the tests' ports are only
# opened and closed, never written to.
my $until = time + $max_seconds;
select(undef, undef, undef, 0.05) until -e "$control/stop" || time > $until;
cleanup();
say_in("done", "");
