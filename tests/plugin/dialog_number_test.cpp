// The dialog's number conversion, for every shape of input the fields can hold.
#include <gtest/gtest.h>

#include "dialog_number.h"

namespace {

TEST(DialogNumber, ReadsLeadingDecimalDigitsModulo2To32)
{
    const struct {
        const wchar_t *text;
        int32_t number;
    } cases[] = {
        {L"", 0},
        {L"0", 0},
        {L"42", 42},
        {L"  \t42", 42},
        {L"+7", 7},
        {L"-1", -1},
        {L"- 1", 0},
        {L"12abc", 12},
        {L"abc", 0},
        {L"-", 0},
        {L"2147483647", 2147483647},
        {L"2147483648", INT32_MIN},
        {L"-2147483648", INT32_MIN},
        {L"4294967295", -1},
        {L"4294967296", 0},
        {L"4294967299", 3},
        {L"9999999999999999999", -1981284353},
        {L"-9999999999999999999", 1981284353},
        {L"0000000000000000012", 12},
        {L"\x0663", 0},  // digits of other scripts are not decimal digits here
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.number, ParseDialogNumber(c.text)) << "\"" << std::string(c.text, c.text + wcslen(c.text)) << "\"";
}

}  // namespace
