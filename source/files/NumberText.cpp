#include "files/NumberText.h"

#include <cmath>

namespace tonra
{
namespace Files
{
std::optional<double> parseDecimal(const juce::String& text)
{
    const auto trimmed = text.trim();
    const std::string s = trimmed.toStdString();
    size_t i = 0;
    const auto digitsFrom = [&](size_t& p) {
        const size_t start = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9')
            ++p;
        return p - start;
    };

    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t mantissaDigits = digitsFrom(i);
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        mantissaDigits += digitsFrom(i);
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digitsFrom(i) == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    // JUCE's own conversion: strtod would follow the locale a host may have
    // set, and read "19.9795" as 19 where the decimal mark is a comma.
    const double value = trimmed.getDoubleValue();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace Files
} // namespace tonra
