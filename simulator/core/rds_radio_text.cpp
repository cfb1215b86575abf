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
    runSegments_ = 0;
    textIsRun_ = false;
    textLength_ = 0;
}

void RadioTextAssembler::reset()
{
    clear();
    receptions_.clear();
}

void RadioTextAssembler::startPass()
{
    last_ = 0;
    passWhole_ = 0;
    passConfirmed_ = false;
    passClean_ = true;
    passHasEnd_ = false;
    unknownGroups_ = 0;
}

void RadioTextAssembler::hear(int address, const char *chars)
{
    std::copy(chars, chars + charsPerSegment_, passChars_.data() + address * charsPerSegment_);
    if (std::find(chars, chars + charsPerSegment_, kCarriageReturn) != chars + charsPerSegment_)
        passHasEnd_ = true;
}

bool RadioTextAssembler::segment(int address, const char *received)
{
    // From here on `chars` are characters that count; `received` may also
    // be a bit error's, which only a run may take.
    const char *chars = received;
    if (!received)
        receptions_.lost(address);
    else if (!receptions_.arrivedBefore(address, received, charsPerSegment_))
        chars = nullptr;

    // A damaged segment 0 may be a new text's: it begins a pass, as any
    // segment 0 that is not the same again does.
    if (address == last_ && (chars || address != 0)) {
        // Sent twice: the same characters again, or the characters of a
        // segment that just arrived damaged, continue the pass.
        if (!chars)
            return false;
        if (!(passWhole_ & bit(address)))
            return takeWhole(address, chars);
        const char *kept = kept_.data() + address * charsPerSegment_;
        if (std::equal(chars, chars + charsPerSegment_, kept))
            return false;
    }
    if (address == 0) {
        bool published = closeRun();
        startPass();
        if (chars)
            return takeWhole(0, chars) || published;
        if (received)
            hear(0, received);
        else
            passClean_ = false;
        return published;
    }
    if (last_ == kNoPass || address != last_ + 1) {
        // Out of order, or other characters in the place just filled.
        endPass();
        return false;
    }
    if (chars)
        return takeWhole(address, chars);
    last_ = address;
    unknownGroups_ = 0;
    if (received)
        hear(address, received);
    else
        passClean_ = false;
    return false;
}

void RadioTextAssembler::unknownGroup()
{
    if (last_ == kNoPass)
        return;
    passClean_ = false;
    // Having reached segment k, a pass that goes on belongs to a text of at
    // least k + 2 segments, and only that many unseen groups can hide a
    // whole pass of it (perhaps of another text sent under the same flag).
    if (++unknownGroups_ >= last_ + 2)
        endPass();
}

bool RadioTextAssembler::takeWhole(int address, const char *chars)
{
    char *slot = kept_.data() + address * charsPerSegment_;
    bool added = !(keptMask_ & bit(address));
    if (!added && !std::equal(chars, chars + charsPerSegment_, slot)) {
        // The station changed its text without the flag. Right after groups
        // of unknown type, one of them may have been the new text's segment
        // 0, and this pass began as the old text: it ends here.
        runSegments_ = 0;
        if (unknownGroups_ > 0) {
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
    // A text with an end is on air: a run without one belongs to another.
    if ((keptWithEnd_ & bit(address)) || address == kSegments - 1)
        runSegments_ = 0;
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
    // at least one segment of theirs: otherwise what is kept from them may
    // be of a text the station sent before, with nothing to show it is not.
    if ((passWhole_ & needed) != needed && !passConfirmed_)
        return false;
    const char *endSegment = kept_.data() + end * charsPerSegment_;
    size_t length =
        static_cast<size_t>(end * charsPerSegment_) +
        static_cast<size_t>(std::find(endSegment, endSegment + charsPerSegment_, kCarriageReturn) - endSegment);
    textIsRun_ = false;
    textLength_ = length;
    return true;
}

bool RadioTextAssembler::closeRun()
{
    // Only a clean run without an end of its own counts: a carriage return
    // or the full length published the text already.
    if (!passClean_ || last_ < 1 || last_ == kSegments - 1 || passHasEnd_)
        return false;
    int segments = last_ + 1;
    auto length = static_cast<std::ptrdiff_t>(segments * charsPerSegment_);
    if (runSegments_ == segments && std::equal(passChars_.begin(), passChars_.begin() + length, run_.begin())) {
        textIsRun_ = true;
        textLength_ = static_cast<size_t>(length);
        return true;
    }
    std::copy(passChars_.begin(), passChars_.begin() + length, run_.begin());
    runSegments_ = segments;
    return false;
}
