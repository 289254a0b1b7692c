#pragma once
// Password hashes (Argon2id, libsodium's string form with its own salt and limits) and
// session tokens.

#include <QString>

namespace server {

// The hash to store for `password`; rtl::EOutOfMemory when the hashing memory is lacking.
QString HashPassword(const QString& password);
// Whether `password` matches `hash`; false for an empty or malformed hash.
bool VerifyPassword(const QString& hash, const QString& password);
// Spends the time of one verification, so an unknown user answers as slowly as a known one.
void VerifyNothing(const QString& password);
// A fresh random token: 32 random bytes in lower-case hexadecimal.
QString NewToken();

}  // namespace server
