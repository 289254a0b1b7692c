/*
 * Hashes and checks passwords and draws random session tokens, all through libsodium. Every path
 * passes the one-time start-up before it reaches the library, so callers may use these functions
 * in any order and from several threads.
 */
#include "server/Passwords.h"

#include <sodium.h>

#include <QByteArray>
#include <mutex>

#include "platform/rtl/Exceptions.h"

namespace server {

namespace {

void EnsureSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only a negative answer is a failure: 1 means it was already started. The exception leaves
    // the flag unset, so the next call tries again.
    if (sodium_init() < 0)
      throw rtl::Exception(QStringLiteral("No fue posible iniciar libsodium."));
  });
}

}  // namespace

QString HashPassword(const QString& password) {
  EnsureSodium();
  const QByteArray utf8 = password.toUtf8();
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, utf8.constData(), quint64(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw rtl::EOutOfMemory();
  }
  return QString::fromLatin1(hash);
}

bool VerifyPassword(const QString& hash, const QString& password) {
  EnsureSodium();
  const QByteArray stored = hash.trimmed().toLatin1();
  // A hash of this length would leave no room for the closing zero that the verification reads up
  // to.
  if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

void VerifyNothing(const QString& password) {
  // Made once, with the same limits as the hashes to store, so checking against it costs as much.
  static const QString dummy = HashPassword(QStringLiteral("sin-usuario"));
  VerifyPassword(dummy, password);
}

QString NewToken() {
  EnsureSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // Two digits a byte and the closing zero: 65 characters for 32 bytes.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  return QString::fromLatin1(hex);
}

}  // namespace server
