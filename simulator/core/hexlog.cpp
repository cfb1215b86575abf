/*
 * Reads and writes RDS groups as lines of hex text. parseHexGroupLine decides whether a line holds
 * a group; parseHexLog applies it to text in memory and HexLogReader to a stream read block by
 * block. Both drop lines over kLongestHexLine. The reader's lines are views into its own buffers,
 * valid only until the next line is fetched, so each is parsed at once into a group that holds its
 * own values.
 */
#include "hexlog.h"

#include <cstring>
#include <istream>

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Counting '\r' as a space lets the fourth block end properly in files with CRLF line ends.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads one four-character block at pos; false when it is neither four hex
// digits nor "----".
bool readBlock(std::string_view line, size_t pos, uint16_t &value, bool &received)
{
    if (pos + 4 > line.size())
        return false;
    std::string_view token = line.substr(pos, 4);
    if (token == "----") {
        value = 0;
        received = false;
        return true;
    }
    uint16_t result = 0;
    for (char c : token) {
        int digit = hexDigitValue(c);
        if (digit < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "0408" runs through 0, 4, 0x40 and
        // 0x408.
        result = static_cast<uint16_t>(result << 4 | digit);
    }
    value = result;
    received = true;
    return true;
}

}  // namespace

std::optional<RdsGroup> parseHexGroupLine(std::string_view line)
{
    RdsGroup group;
    size_t pos = 0;
    for (int block = 0; block < 4; ++block) {
        while (pos < line.size() && isSpace(line[pos]))
            ++pos;
        if (!readBlock(line, pos, group.blocks[block], group.received[block]))
            return std::nullopt;
        pos += 4;
        // A block must end at a separator, so "12345" is not read as "1234".
        if (pos < line.size() && !isSpace(line[pos]))
            return std::nullopt;
    }
    return group;
}

std::vector<RdsGroup> parseHexLog(std::string_view text)
{
    std::vector<RdsGroup> groups;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.size() > kLongestHexLine)
            line = {};
        if (auto group = parseHexGroupLine(line))
            groups.push_back(*group);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return groups;
}

// A block size of 0 becomes 1, since a read of no bytes would look like the end of the stream. The
// stream must outlive the reader.
HexLogReader::HexLogReader(std::istream &in, size_t blockSize) : in_(in), block_(blockSize > 0 ? blockSize : 1) {}

std::optional<RdsGroup> HexLogReader::next()
{
    std::string_view line;
    while (nextLine(line)) {
        if (auto group = parseHexGroupLine(line))
            return group;
    }
    return std::nullopt;
}

std::string_view HexLogReader::takePartial()
{
    // The line handed out lives on in joined_ while partial_ starts afresh.
    joined_.swap(partial_);
    partial_.clear();
    return joined_;
}

bool HexLogReader::nextLine(std::string_view &line)
{
    for (;;) {
        if (next_ == end_) {
            in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
            auto count = static_cast<size_t>(in_.gcount());
            // A short read still counts through gcount, so only zero bytes mean the end. An
            // unfinished last line is handed out once; the next call finds partial_ empty and
            // returns false.
            if (count == 0) {
                // The last line may end without a line feed.
                bool last = !skipping_ && !partial_.empty();
                skipping_ = false;
                line = takePartial();
                return last;
            }
            next_ = block_.data();
            end_ = next_ + count;
        }
        auto *feed = static_cast<const char *>(std::memchr(next_, '\n', static_cast<size_t>(end_ - next_)));
        size_t length = static_cast<size_t>((feed ? feed : end_) - next_);
        // The length is summed across blocks before anything is appended, so partial_ cannot
        // outgrow the limit. The rest of the line is then dropped up to its line feed, however
        // many blocks that takes.
        if (!skipping_ && partial_.size() + length > kLongestHexLine) {
            skipping_ = true;
            partial_.clear();
        }
        const char *start = next_;
        next_ = feed ? feed + 1 : end_;
        if (skipping_) {
            if (feed)
                skipping_ = false;
            continue;
        }
        if (!feed) {
            partial_.append(start, length);
            continue;
        }
        // A line that lies within one block is handed out without copying.
        if (partial_.empty()) {
            line = std::string_view(start, length);
        } else {
            partial_.append(start, length);
            line = takePartial();
        }
        return true;
    }
}

std::string formatHexGroup(const RdsGroup &group)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    for (int block = 0; block < 4; ++block) {
        if (block > 0)
            line += ' ';
        if (!group.received[block]) {
            line += "----";
            continue;
        }
        // Takes the highest digit first, so leading zeros stay and the block keeps the four
        // characters readBlock needs.
        for (int shift = 12; shift >= 0; shift -= 4)
            line += digits[(group.blocks[block] >> shift) & 0xF];
    }
    return line;
}
