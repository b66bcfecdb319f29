// Constructors of typed registry values.
#include "platform/win/registry.h"

namespace win {

// Each function starts from a default RegValue, sets the type and fills only the member that type
// selects; the other data members stay empty or zero.
RegValue RegValue::ofText(std::string s)
{
    RegValue v;
    v.type = RegType::Text;
    v.text = std::move(s);
    return v;
}

RegValue RegValue::ofNumber(std::uint32_t n)
{
    RegValue v;
    v.type = RegType::Number;
    v.number = n;
    return v;
}

RegValue RegValue::ofBytes(std::vector<unsigned char> b)
{
    RegValue v;
    v.type = RegType::Binary;
    v.bytes = std::move(b);
    return v;
}

}  // namespace win
