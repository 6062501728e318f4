#pragma once

#include <QByteArray>
#include <QString>

namespace zaltapp {

// Checks that an update package comes from the maker: an Ed25519 signature (64 bytes, base64) of
// the whole package against the maker's public key (the 32 raw key bytes, base64), with OpenSSL.
// Any thread.
class UpdateSignature final {
public:
    enum class Verification {
        verified,
        // No public key is set: nothing downloaded can be trusted.
        noPublicKey,
        // The key setting is not a 32-byte Ed25519 key in base64.
        badPublicKey,
        // The signature is missing, malformed or does not match the package.
        badSignature,
    };

    static Verification verify(const QByteArray &package, const QString &signatureBase64,
                               const QString &publicKeyBase64);
    // True for a base64 text of 32 bytes that OpenSSL takes as an Ed25519 public key.
    static bool isUsablePublicKey(const QString &publicKeyBase64);
};

} // namespace zaltapp
