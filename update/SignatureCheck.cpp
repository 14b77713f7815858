#include "update/SignatureCheck.h"

#include <sodium.h>

namespace update {

bool signedBy(const QByteArray& bytes, const QByteArray& signature, const QString& publicKeyHex)
{
    if (sodium_init() < 0)
        return false;
    const QByteArray key = QByteArray::fromHex(publicKeyHex.trimmed().toLatin1());
    if (key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<unsigned long long>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

} // namespace update
