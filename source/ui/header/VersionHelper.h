#pragma once

#include <string>

namespace tonra
{
// Version texts such as "1.0.5".
class VersionHelper
{
public:
    // Three integers separated by single characters; what cannot be read counts as 0.
    static void parse(int* out, const std::string& text);
    // True when `a` is lower than `b` at the first differing component.
    static bool lessThanVersion(const std::string& a, const std::string& b);
    // True for one to three groups of at most six digits separated by dots,
    // the only form of version text the header trusts from the network.
    static bool isWellFormed(const std::string& text);
};
} // namespace tonra
