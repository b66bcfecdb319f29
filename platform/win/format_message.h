// The one formatter for UI texts and log lines: FormatMessage-style templates ("%1!s!", "%2!05X!",
// "%n", ...) and the printf-style texts ("%s", "%04d", ...), both fed from a typed argument list
// instead of varargs. Inserted text is never read as a template again, formatting never reads
// past the list, and numbers are formatted the same whatever the process locale.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {

// One argument: a text, a signed or unsigned whole number, or a floating-point number.
class MessageArg {
public:
    enum class Kind { Text, Signed, Unsigned, Real };

    MessageArg(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    MessageArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    MessageArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    MessageArg(char c) : kind_(Kind::Text), text_(1, c) {}
    template <std::signed_integral T>
    MessageArg(T value) : kind_(Kind::Signed), signed_(value) {}
    template <std::unsigned_integral T>
    MessageArg(T value) : kind_(Kind::Unsigned), unsigned_(value) {}
    MessageArg(double value) : kind_(Kind::Real), real_(value) {}
    MessageArg(float value) : kind_(Kind::Real), real_(value) {}

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    std::int64_t signedValue() const { return signed_; }
    std::uint64_t unsignedValue() const { return unsigned_; }
    double realValue() const { return real_; }

private:
    Kind kind_;
    std::string text_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    double real_ = 0.0;
};

using MessageArgs = std::vector<MessageArg>;

// FormatMessage-style template. Inserts %1 .. %99, plain (a text) or with a printf conversion between
// '!' ("%1!s!", "%2!d!", "%1!05X!", "%3!-10s!"); escapes "%%", "%n" (CR LF, the line break
// of the stored texts), "%r", "%t", "%b" and "% " (blank), "%." and "%!"; "%0" ends the output there.
// An insert without its argument, and any unknown escape, stays in the output as written.
std::string formatMessage(std::string_view pattern, const MessageArgs& args);

// printf-style text: %[flags][width][.precision][length]conversion with conversions d i u o x X
// c s f F e E g G and "%%". Arguments are taken in order; a conversion without its argument,
// "%n", "%p", '*' widths and anything unknown stay in the output as written.
std::string formatPrintf(std::string_view pattern, const MessageArgs& args);

}  // namespace win
