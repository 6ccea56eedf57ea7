// Code of the kinds the namespace check must refuse, beside code it must let
// pass. Compiled for that check's own test only, never linked into anything.
#include <vector>

namespace tonra
{
int countInside(const std::vector<int>& values)
{
    return (int) values.size();
}
} // namespace tonra

int outsideFunction(int x)
{
    return x * 2;
}

struct OutsideClass
{
    virtual ~OutsideClass() = default;
    virtual int value() const { return 1; }
};

OutsideClass* makeOutside()
{
    return new OutsideClass();
}

namespace
{
int hiddenOutside(int x)
{
    return x + 1;
}
} // namespace

int (*outsidePointer)(int) = hiddenOutside;
