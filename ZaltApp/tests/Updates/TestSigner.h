#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace apptest {

// A fresh Ed25519 key pair, as the maker signs update packages with.
class TestSigner {
public:
    TestSigner();
    ~TestSigner();
    // The public key as the setting holds it: the 32 raw bytes in base64.
    QString publicKeyBase64() const;
    // The signature of `data`, base64.
    QString sign(const QByteArray &data) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

} // namespace apptest
