#include "rds_radio_text.h"

#include <algorithm>

namespace {

constexpr char kCarriageReturn = 0x0D;

}  // namespace

void RadioTextAssembler::clear()
{
    kept_.fill(' ');
    keptMask_ = 0;
    keptWithEnd_ = 0;
    endPass();
    passClean_ = false;
    unknownGroups_ = 0;
}

void RadioTextAssembler::reset()
{
    clear();
    forgetRuns();
    textIsRun_ = false;
    textLength_ = 0;
    receptions_.clear();
}

bool RadioTextAssembler::flagChanged()
{
    bool published = closeRun();
    clear();
    return published;
}

void RadioTextAssembler::startPass()
{
    last_ = 0;
    passWhole_ = 0;
    passConfirmed_ = false;
    passFillsShown_ = true;
    passClean_ = true;
    passHasEnd_ = false;
    unknownGroups_ = 0;
}

void RadioTextAssembler::hear(int address, const char *chars)
{
    std::copy(chars, chars + charsPerSegment_, passChars_.data() + address * charsPerSegment_);
    if (std::find(chars, chars + charsPerSegment_, kCarriageReturn) != chars + charsPerSegment_ ||
        address == kSegments - 1) {
        // A text with an end is on air: a run without one belongs to
        // another, or is a pass of it cut short, which must not meet its
        // twin of the next turn.
        passHasEnd_ = true;
        forgetRuns();
    }
}

void RadioTextAssembler::hole(int address, const char *received)
{
    if (!received) {
        passClean_ = false;
        return;
    }
    hear(address, received);
    // Characters of its own that do not count yet: the kept ones may fill
    // the hole only if they are the same.
    const char *kept = kept_.data() + address * charsPerSegment_;
    if (!(keptMask_ & bit(address)) || !std::equal(received, received + charsPerSegment_, kept))
        passFillsShown_ = false;
}

bool RadioTextAssembler::segment(int address, const char *received)
{
    // From here on `chars` are characters that count; `received` may also
    // be a bit error's, which only a run may take.
    const char *chars = received;
    SegmentReceptions::Heard heard = SegmentReceptions::Once;
    if (!received) {
        // A kept segment may fill the hole: the segments after it say
        // whether they came after it before.
        if (keptMask_ & bit(address))
            receptions_.lostAssuming(address, kept_.data() + address * charsPerSegment_, charsPerSegment_);
        else
            receptions_.lost(address);
    } else {
        heard = receptions_.arrivedBefore(address, received, charsPerSegment_);
        if (heard == SegmentReceptions::Once)
            chars = nullptr;
        // An end received in or out of a pass: a text with one is on air.
        if (address == kSegments - 1 ||
            std::find(received, received + charsPerSegment_, kCarriageReturn) != received + charsPerSegment_)
            forgetRuns();
    }

    // A damaged segment 0 may be a new text's: it begins a pass, as any
    // segment 0 that is not the same again does.
    if (address == last_ && (chars || address != 0)) {
        // Sent twice: the same characters again, or the characters of a
        // segment that just arrived damaged, continue the pass.
        if (!chars)
            return false;
        if (!(passWhole_ & bit(address))) {
            if (holeBefore(address) && heard != SegmentReceptions::AgainAfterTheSameStart)
                passFillsShown_ = false;
            return takeWhole(address, chars);
        }
        const char *kept = kept_.data() + address * charsPerSegment_;
        if (std::equal(chars, chars + charsPerSegment_, kept))
            return false;
    }
    if (address == 0) {
        bool published = closeRun();
        startPass();
        if (chars)
            return takeWhole(0, chars) || published;
        hole(0, received);
        return published;
    }
    if (last_ == kNoPass || address != last_ + 1) {
        // Out of order, or other characters in the place just filled.
        endPass();
        return false;
    }
    // Groups of unknown type since segment k may have been another text's
    // segments 0..k, this one its k + 1: from k + 1 of them the run is not
    // known to be one pass.
    if (unknownGroups_ > last_)
        passClean_ = false;
    // A run this pass goes on beyond was a pass cut short by the next text.
    if (passClean_ && runsKept_ > 0) {
        uint64_t cut = runDigest(address);
        for (auto &run : runs_) {
            if (run == cut) {
                run = 0;
                --runsKept_;
            }
        }
    }
    // After a hole, only segments that came after the kept segment in it
    // before show that it belongs there.
    if (received && holeBefore(address) && heard != SegmentReceptions::AgainAfterTheSameStart)
        passFillsShown_ = false;
    if (chars)
        return takeWhole(address, chars);
    last_ = address;
    unknownGroups_ = 0;
    hole(address, received);
    return false;
}

void RadioTextAssembler::unknownGroup()
{
    if (last_ == kNoPass)
        return;
    // Having reached segment k, a pass that goes on belongs to a text of at
    // least k + 2 segments, and only that many unseen groups can hide a
    // whole pass of it (perhaps of another text sent under the same flag).
    // Up to k leave the run as it is: segment k + 1 next means nothing of
    // the text was missed.
    if (++unknownGroups_ >= last_ + 2)
        endPass();
}

bool RadioTextAssembler::takeWhole(int address, const char *chars)
{
    char *slot = kept_.data() + address * charsPerSegment_;
    bool added = !(keptMask_ & bit(address));
    if (!added && !std::equal(chars, chars + charsPerSegment_, slot)) {
        // The station changed its text without the flag. Right after as
        // many groups of unknown type as the address, they may have been
        // the new text's segments before it, and this pass began as the old
        // text: it ends here. Fewer cannot hide them.
        if (unknownGroups_ > 0 && unknownGroups_ >= address) {
            endPass();
            return false;
        }
        // Otherwise of what was kept only this pass belongs to the new text.
        keptMask_ &= static_cast<SegmentMask>(passWhole_ | bit(address));
        keptWithEnd_ &= passWhole_;
        added = true;
    }
    last_ = address;
    unknownGroups_ = 0;
    passWhole_ |= bit(address);
    hear(address, chars);
    if (!added) {
        passConfirmed_ = true;
    } else {
        std::copy(chars, chars + charsPerSegment_, slot);
        keptMask_ |= bit(address);
        if (std::find(chars, chars + charsPerSegment_, kCarriageReturn) != chars + charsPerSegment_)
            keptWithEnd_ |= bit(address);
        else
            keptWithEnd_ &= static_cast<SegmentMask>(~bit(address));
    }
    // Published when the pass receives the end whole and the kept segments
    // hold everything before it: once a pass, and never by a pass that may
    // have run into another text after its last whole segment.
    return address == keptEnd() && publishKeptText();
}

int RadioTextAssembler::keptEnd() const
{
    int end = 0;
    while (end < kSegments - 1 && !(keptWithEnd_ & bit(end)))
        ++end;
    return end;
}

bool RadioTextAssembler::publishKeptText()
{
    int end = keptEnd();
    auto needed = static_cast<SegmentMask>((2u << end) - 1);
    if ((keptMask_ & needed) != needed)
        return false;
    // Holes are filled from other passes only when this pass received again
    // at least one segment of theirs, and every segment after a hole had
    // come after the kept one before: otherwise what is kept may be of a
    // text the station sent before, or of another sharing most of it.
    if ((passWhole_ & needed) != needed && !(passConfirmed_ && passFillsShown_))
        return false;
    const char *endSegment = kept_.data() + end * charsPerSegment_;
    size_t length =
        static_cast<size_t>(end * charsPerSegment_) +
        static_cast<size_t>(std::find(endSegment, endSegment + charsPerSegment_, kCarriageReturn) - endSegment);
    textIsRun_ = false;
    textLength_ = length;
    return true;
}

uint64_t RadioTextAssembler::runDigest(int segments) const
{
    uint64_t digest = 0xCBF29CE484222325u ^ static_cast<uint64_t>(segments);
    auto end = passChars_.begin() + static_cast<std::ptrdiff_t>(segments * charsPerSegment_);
    for (auto c = passChars_.begin(); c != end; ++c)
        digest = (digest ^ static_cast<uint8_t>(*c)) * 0x100000001B3u;
    return digest | 1;
}

bool RadioTextAssembler::closeRun()
{
    // Only a clean run without an end of its own counts: a carriage return
    // or the full length published the text already. A group of unknown
    // type just before the close may have been its next segment.
    if (!passClean_ || unknownGroups_ > 0 || last_ < 1 || last_ == kSegments - 1 || passHasEnd_)
        return false;
    int segments = last_ + 1;
    auto length = static_cast<std::ptrdiff_t>(segments * charsPerSegment_);
    // The start of the kept text, whose end lies further: a pass of it cut
    // short by the next text, not a text of its own.
    int end = keptEnd();
    auto run = static_cast<SegmentMask>((2u << last_) - 1);
    if (end > last_ && (keptMask_ & bit(end)) && (keptWithEnd_ & bit(end) || end == kSegments - 1) &&
        (keptMask_ & run) == run && std::equal(passChars_.begin(), passChars_.begin() + length, kept_.begin()))
        return false;
    uint64_t digest = runDigest(segments);
    bool cameBefore = std::find(runs_.begin(), runs_.end(), digest) != runs_.end();
    runsKept_ += runs_[static_cast<size_t>(nextRun_)] ? 0 : 1;
    runs_[static_cast<size_t>(nextRun_)] = digest;
    nextRun_ = (nextRun_ + 1) % kRunsCounted;
    // Its segments came before (the run before), so each counts, unless it
    // is a bit error come back.
    if (!cameBefore || passWhole_ != run)
        return false;
    std::copy(passChars_.begin(), passChars_.begin() + length, run_.begin());
    textIsRun_ = true;
    textLength_ = static_cast<size_t>(length);
    return true;
}
