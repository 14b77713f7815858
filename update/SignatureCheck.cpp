/*
 * Checks an update's detached signature with libsodium, feeding it the version prefix and then the
 * program's bytes, in the order they were signed.
 */
#include "update/SignatureCheck.h"

#include <sodium.h>

namespace update {

// The LF ends the version: without it, "1.6" before bytes starting with "1" would read the same as
// "1.61".
QByteArray signedPrefix(const QString& version) { return "orvantoupdate " + version.toUtf8() + '\n'; }

bool signedBy(const QString& version, const QByteArray& bytes, const QByteArray& signature, const QString& publicKeyHex)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray key = QByteArray::fromHex(publicKeyHex.trimmed().toLatin1());
    // libsodium gets bare pointers without lengths, so a key other than 32 bytes or a signature
    // other than 64 must stop here.
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
        return false;
    // Pre-hashed, so the program's bytes need no second copy behind the prefix.
    const QByteArray prefix = signedPrefix(version);
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(prefix.constData()), static_cast<unsigned long long>(prefix.size()));
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long long>(bytes.size()));
    QByteArray sig = signature;
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace update
