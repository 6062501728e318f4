/*
 * Wraps an OpenSSL Ed25519 key pair made at construction, so tests can sign update packages and
 * hand out the matching public key. Key owns the EVP_PKEY and frees it when the signer is
 * destroyed. If key generation fails, publicKeyBase64 returns an empty string.
 */
#include "TestSigner.h"

#include <openssl/evp.h>

namespace apptest {

struct TestSigner::Key {
    EVP_PKEY *pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

TestSigner::TestSigner() : m_key(std::make_unique<Key>())
{
    m_key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

TestSigner::~TestSigner() = default;

QString TestSigner::publicKeyBase64() const
{
    // An Ed25519 public key is 32 bytes and a signature is 64, so these fixed buffers fit; length
    // receives the size actually written.
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (!m_key->pkey || EVP_PKEY_get_raw_public_key(m_key->pkey, raw, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), int(length)).toBase64());
}

QString TestSigner::sign(const QByteArray &data) const
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    const bool signedOk =
        context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->pkey) == 1 &&
        EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                       size_t(data.size())) == 1;
    // The context is freed on both paths before the result is checked.
    EVP_MD_CTX_free(context);
    if (!signedOk)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(signature), int(length)).toBase64());
}

} // namespace apptest
