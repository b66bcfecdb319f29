// What the builder of a statement states about the secret values in it, so that the write path
// need not search a statement it knows to be clean before logging it.
#pragma once

namespace journal {

enum class Secrets : unsigned char {
    // The statement may hold a secret value: its log line is masked (log_mask.h).
    Maybe,
    // Built by the program from columns none of which is secret (isSecretColumn), with every
    // value a literal or a number: its log line is the statement as it is.
    None,
};

}  // namespace journal
