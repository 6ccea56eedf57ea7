/*
 * Reads and compares dotted version texts. parse is lenient and turns anything into three
 * integers. isWellFormed is strict and is meant to be checked before a comparison.
 */
#include "ui/header/VersionHelper.h"

#include <cctype>

namespace tonra
{
void VersionHelper::parse(int* out, const std::string& text)
{
    size_t pos = 0;
    for (int i = 0; i < 3; ++i)
    {
        // At most nine digits, so a component always fits an int.
        long value = 0;
        int digits = 0;
        // Digits after the ninth are consumed but ignored, so the component cannot overflow.
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0)
        {
            if (digits < 9)
                value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        out[i] = int(value);
        if (pos < text.size())
            ++pos; // the separator
    }
}

bool VersionHelper::lessThanVersion(const std::string& a, const std::string& b)
{
    int va[3] {}, vb[3] {};
    parse(va, a);
    parse(vb, b);
    for (int i = 0; i < 3; ++i)
        if (va[i] != vb[i])
            return va[i] < vb[i];
    // Equal versions are not less than each other, so "1.2" against "1.2.0" gives false.
    return false;
}

bool VersionHelper::isWellFormed(const std::string& text)
{
    int groups = 0;
    size_t pos = 0;
    while (true)
    {
        size_t digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0)
        {
            ++digits;
            ++pos;
        }
        // An empty group fails, so "1..2", ".1" and "1.2." are rejected, as are groups over six
        // digits.
        if (digits == 0 || digits > 6)
            return false;
        ++groups;
        if (pos == text.size())
            return groups <= 3;
        if (text[pos] != '.' || groups == 3)
            return false;
        ++pos;
    }
}
} // namespace tonra
