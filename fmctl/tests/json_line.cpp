/*
 * Reads one line as a flat JSON object in a single pass from left to right. ParseJsonLine lays a
 * Reader over the line, and Object drives the other methods, which share one position, at_, that
 * never goes back or passes the end of the text. They report a bad token by returning false, and
 * Object or End words the problem through Fail. Keys read before a failure stay in the caller's
 * map.
 */
#include "json_line.h"

#include <cctype>

namespace {
class Reader {
public:
    explicit Reader(const std::string &text) : text_(text) {}

    bool Object(std::map<std::string, JsonValue> &object, std::string &problem)
    {
        if (!Expect('{'))
            return Fail(problem, "no '{'");
        // The empty object is taken here because the loop below demands a key first. That is also
        // why a comma before the closing brace, as in {"a":1,}, is refused.
        if (Peek() == '}') {
            ++at_;
            return End(problem);
        }
        for (;;) {
            std::string key;
            JsonValue value;
            if (!String(key))
                return Fail(problem, "a key is not a string");
            // Refused before the value is read, or object[key] below would quietly replace the
            // first value. A key already in the caller's map counts as a repeat too, so the map
            // has to start empty.
            if (object.count(key))
                return Fail(problem, "key \"" + key + "\" twice");
            if (!Expect(':'))
                return Fail(problem, "no ':' after \"" + key + "\"");
            if (!Value(value))
                return Fail(problem,
                            "the value of \"" + key + "\" is not a string, number, boolean, null or array of strings");
            object[key] = value;
            if (Expect(','))
                continue;
            if (Expect('}'))
                return End(problem);
            return Fail(problem, "no ',' or '}' after \"" + key + "\"");
        }
    }

private:
    bool End(std::string &problem)
    {
        // Only spaces and tabs may follow the brace: a second object, or a CR or LF left on the
        // line, is an error.
        SkipBlanks();
        return at_ == text_.size() || Fail(problem, "text after the object");
    }
    bool Fail(std::string &problem, const std::string &what)
    {
        problem = what + " at " + std::to_string(at_) + " in: " + text_;
        return false;
    }
    void SkipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }
    char Peek()
    {
        SkipBlanks();
        // The end of the text reads as '\0', which no caller passes to Expect, so callers need no
        // bounds check.
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    bool Expect(char c)
    {
        if (Peek() != c)
            return false;
        ++at_;
        return true;
    }
    bool Literal(const char *word)
    {
        const std::string w = word;
        // The position moves only on a whole match, so Value can try one word after another from
        // the same place.
        if (text_.compare(at_, w.size(), w) != 0)
            return false;
        at_ += w.size();
        return true;
    }
    static void AppendUtf8(std::string &out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // Four hex digits give at most 0xFFFF, so three bytes are enough: 0x20AC becomes E2 82
            // AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool String(std::string &out)
    {
        if (!Expect('"'))
            return false;
        while (at_ < text_.size()) {
            // Unsigned, or UTF-8 bytes from 0x80 up could be negative and be refused as control
            // characters.
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size())
                return false;
            const char e = text_[at_++];
            // The two strings run in parallel: 'n' is at index 5 of simple, and index 5 of meaning
            // is the line feed.
            const std::string simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (simple.find(e) != std::string::npos) {
                out += meaning[simple.find(e)];
            } else if (e == 'u' && at_ + 4 <= text_.size()) {
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = text_[at_++];
                    if (!std::isxdigit(static_cast<unsigned char>(h)))
                        return false;
                    // Setting bit 0x20 makes a letter lower case, so 'E' gives 14 and 00E9 adds up
                    // to 14 * 16 + 9 = 233.
                    code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                                 ? h - '0'
                                                                 : (h | 0x20) - 'a' + 10);
                }
                AppendUtf8(out, code);
            } else {
                return false;
            }
        }
        return false;
    }
    bool Number(std::string &out)
    {
        const size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        // At least one digit is needed and a leading zero stands alone: 0 and 0.5 pass, 012 and a
        // bare minus do not.
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1))
            return false;
        if (at_ < text_.size() && text_[at_] == '.') {
            digits = ++at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ == digits)
                return false;
        }
        out = text_.substr(start, at_ - start);
        return true;
    }
    bool Value(JsonValue &value)
    {
        const char c = Peek();
        if (c == '"') {
            value.kind = JsonValue::String;
            return String(value.text);
        }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            value.kind = JsonValue::Number;
            return Number(value.text);
        }
        if (c == '[') {
            value.kind = JsonValue::Array;
            ++at_;
            if (Expect(']'))
                return true;
            do {
                std::string item;
                if (Peek() != '"' || !String(item))
                    return false;
                value.items.push_back(item);
            } while (Expect(','));
            return Expect(']');
        }
        if (Literal("true") || Literal("false")) {
            value.kind = JsonValue::Boolean;
            // The position is just past the word: "true" ends in "ue", "false" in "se".
            value.text = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u' ? "true" : "false";
            return true;
        }
        value.kind = JsonValue::Null;
        return Literal("null");
    }

    const std::string &text_;
    size_t at_ = 0;
};
}

bool ParseJsonLine(const std::string &line, std::map<std::string, JsonValue> &object, std::string &problem)
{
    return Reader(line).Object(object, problem);
}
