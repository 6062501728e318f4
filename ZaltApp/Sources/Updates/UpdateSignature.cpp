/*
 * Checks an Ed25519 signature over the whole package with OpenSSL's one-shot digest-verify. The
 * public key and the signature are both decoded strictly from base64 and must have their exact
 * sizes before OpenSSL sees them. The unique_ptr deleters free the OpenSSL key and context on
 * every return path.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace zaltapp {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Leading and trailing whitespace is dropped. AbortOnBase64DecodingErrors makes any invalid
    // character fail the decode instead of being skipped.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

Pkey publicKey(const QString &publicKeyBase64)
{
    const std::optional<QByteArray> raw = strictBase64(publicKeyBase64);
    if (!raw || raw->size() != 32)
        return nullptr;
    // A null pointer is returned when OpenSSL rejects the bytes, so callers test the key only for
    // null.
    return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char *>(raw->constData()),
                                            static_cast<size_t>(raw->size())));
}

} // namespace

UpdateSignature::Verification UpdateSignature::verify(const QByteArray &package,
                                                      const QString &signatureBase64,
                                                      const QString &publicKeyBase64)
{
    // A key that is blank or only whitespace reports noPublicKey rather than badPublicKey.
    if (publicKeyBase64.trimmed().isEmpty())
        return Verification::noPublicKey;
    const Pkey key = publicKey(publicKeyBase64);
    if (!key)
        return Verification::badPublicKey;
    const std::optional<QByteArray> signature = strictBase64(signatureBase64);
    if (!signature || signature->size() != 64)
        return Verification::badSignature;
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest type is null and the whole package goes to a
    // single EVP_DigestVerify call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return Verification::badSignature;
    const int result = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
        static_cast<size_t>(signature->size()), reinterpret_cast<const unsigned char *>(package.constData()),
        static_cast<size_t>(package.size()));
    // Only 1 means a match. Both 0 (mismatch) and negative values (errors) become badSignature.
    return result == 1 ? Verification::verified : Verification::badSignature;
}

bool UpdateSignature::isUsablePublicKey(const QString &publicKeyBase64)
{
    return publicKey(publicKeyBase64) != nullptr;
}

} // namespace zaltapp
