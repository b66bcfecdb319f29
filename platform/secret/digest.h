// The one content digest of the programs where a text must be recognised again by its bytes.
#pragma once

#include <string>
#include <string_view>

namespace secret {

// SHA-256 of the bytes as 64 lower-case hex digits; empty when the digest cannot be made.
std::string Sha256Hex(std::string_view bytes);

}  // namespace secret
