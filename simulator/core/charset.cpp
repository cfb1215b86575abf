#include "charset.h"

namespace {

// 0x20..0x7F follow ASCII except for four positions; 0x80..0xFE carry the
// accented letters and symbols of the RDS table.
// Sixteen code points to a row, as the table is printed.
// clang-format off
const char16_t kTable[256] = {
    // 0x00..0x1F: control codes, shown as spaces.
    u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
    u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ', u' ',
    // 0x20
    u' ', u'!', u'"', u'#', u'\u00A4', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    // 0x30
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    // 0x40
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    // 0x50
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'\u2015', u'_',
    // 0x60
    u'\u2016', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    // 0x70
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'\u00AF', u' ',
    // 0x80: á à é è í ì ó ò ú ù Ñ Ç Ş ß ¡ Ĳ
    u'\u00E1', u'\u00E0', u'\u00E9', u'\u00E8', u'\u00ED', u'\u00EC', u'\u00F3', u'\u00F2',
    u'\u00FA', u'\u00F9', u'\u00D1', u'\u00C7', u'\u015E', u'\u00DF', u'\u00A1', u'\u0132',
    // 0x90: â ä ê ë î ï ô ö û ü ñ ç ş ğ ı ĳ
    u'\u00E2', u'\u00E4', u'\u00EA', u'\u00EB', u'\u00EE', u'\u00EF', u'\u00F4', u'\u00F6',
    u'\u00FB', u'\u00FC', u'\u00F1', u'\u00E7', u'\u015F', u'\u011F', u'\u0131', u'\u0133',
    // 0xA0: ª α © ‰ Ğ ě ň ő π € £ $ ← ↑ → ↓
    u'\u00AA', u'\u03B1', u'\u00A9', u'\u2030', u'\u011E', u'\u011B', u'\u0148', u'\u0151',
    u'\u03C0', u'\u20AC', u'\u00A3', u'$', u'\u2190', u'\u2191', u'\u2192', u'\u2193',
    // 0xB0: º ¹ ² ³ ± İ ń ű µ ¿ ÷ ° ¼ ½ ¾ §
    u'\u00BA', u'\u00B9', u'\u00B2', u'\u00B3', u'\u00B1', u'\u0130', u'\u0144', u'\u0171',
    u'\u00B5', u'\u00BF', u'\u00F7', u'\u00B0', u'\u00BC', u'\u00BD', u'\u00BE', u'\u00A7',
    // 0xC0: Á À É È Í Ì Ó Ò Ú Ù Ř Č Š Ž Ð Ŀ
    u'\u00C1', u'\u00C0', u'\u00C9', u'\u00C8', u'\u00CD', u'\u00CC', u'\u00D3', u'\u00D2',
    u'\u00DA', u'\u00D9', u'\u0158', u'\u010C', u'\u0160', u'\u017D', u'\u00D0', u'\u013F',
    // 0xD0: Â Ä Ê Ë Î Ï Ô Ö Û Ü ř č š ž đ ŀ
    u'\u00C2', u'\u00C4', u'\u00CA', u'\u00CB', u'\u00CE', u'\u00CF', u'\u00D4', u'\u00D6',
    u'\u00DB', u'\u00DC', u'\u0159', u'\u010D', u'\u0161', u'\u017E', u'\u0111', u'\u0140',
    // 0xE0: Ã Å Æ Œ ŷ Ý Õ Ø Þ Ŋ Ŕ Ć Ś Ź Ŧ ð
    u'\u00C3', u'\u00C5', u'\u00C6', u'\u0152', u'\u0177', u'\u00DD', u'\u00D5', u'\u00D8',
    u'\u00DE', u'\u014A', u'\u0154', u'\u0106', u'\u015A', u'\u0179', u'\u0166', u'\u00F0',
    // 0xF0: ã å æ œ ŵ ý õ ø þ ŋ ŕ ć ś ź ŧ, 0xFF unassigned
    u'\u00E3', u'\u00E5', u'\u00E6', u'\u0153', u'\u0175', u'\u00FD', u'\u00F5', u'\u00F8',
    u'\u00FE', u'\u014B', u'\u0155', u'\u0107', u'\u015B', u'\u017A', u'\u0167', u' ',
};
// clang-format on

constexpr char16_t kReplacement = u'\uFFFD';

}  // namespace

char16_t rdsCharToUtf16(uint8_t code) { return kTable[code]; }

uint8_t utf16ToRdsChar(char16_t unit)
{
    if (unit == u' ')
        return 0x20;
    // Skip the control codes: they all show as a space and are never sent.
    for (int code = 0x21; code < 256; ++code) {
        if (kTable[code] == unit)
            return static_cast<uint8_t>(code);
    }
    return '?';
}

std::u16string rdsToUtf16(std::string_view rdsChars)
{
    std::u16string text;
    text.reserve(rdsChars.size());
    for (char c : rdsChars)
        text += rdsCharToUtf16(static_cast<uint8_t>(c));
    return text;
}

std::string utf8ToRds(std::string_view utf8)
{
    std::string rds;
    for (char16_t unit : utf8ToUtf16(utf8))
        rds += static_cast<char>(utf16ToRdsChar(unit));
    return rds;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        uint8_t lead = static_cast<uint8_t>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += kReplacement;
            ++i;
            continue;
        }
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            uint8_t next = static_cast<uint8_t>(utf8[i + k]);
            if ((next >> 6) != 0x2)
                valid = false;
            point = point << 6 | (next & 0x3F);
        }
        static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (point >> 10));
            out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
        } else {
            out += static_cast<char16_t>(point);
        }
        i += length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t point = utf16[i];
        if (point >= 0xD800 && point <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            point = 0x10000 + ((point - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (point >= 0xD800 && point <= 0xDFFF) {
            point = 0xFFFD;
        }
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | point >> 6);
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | point >> 12);
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | point >> 18);
            out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return out;
}
