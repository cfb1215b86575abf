#!/bin/bash
# Sourced by session.sh in the guest: creates a Wine prefix at $WINEPREFIX.
# Part of the image recipe, since the image carries a prefix made by it.
make_prefix() {
    timeout 300 "${xvfb[@]}" wineboot -i >/tmp/wineboot.log 2>&1
    # Without a window manager, managed windows make Wine wait for the WM on every hide.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>/tmp/wineboot.log 2>&1
    timeout 60 wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { cat /tmp/wineboot.log; return 1; }
}
