// Update packages verify against the maker's Ed25519 key, and only against it.
#include "UpdateSignature.h"

#include "TestSigner.h"

#include <gtest/gtest.h>

using zaltapp::UpdateSignature;
using Verification = zaltapp::UpdateSignature::Verification;

namespace {

TEST(UpdateSignatureTest, OnlyTheSignedPackageWithTheRightKeyVerifies)
{
    // Two independent key pairs: the maker, whose key is expected, and a stranger, whose key and
    // signatures must both fail.
    const apptest::TestSigner maker;
    const apptest::TestSigner stranger;
    const QByteArray package("#!/bin/sh\necho new Zalt\n");
    const QString signature = maker.sign(package);
    // An empty signature would mean the signer failed, leaving the checks below meaningless.
    ASSERT_FALSE(signature.isEmpty());

    EXPECT_EQ(UpdateSignature::verify(package, signature, maker.publicKeyBase64()), Verification::verified);

    QByteArray tampered = package;
    // Changing the byte at index 5, or appending one newline below, breaks the signature.
    tampered[5] = 'X';
    EXPECT_EQ(UpdateSignature::verify(tampered, signature, maker.publicKeyBase64()),
              Verification::badSignature);
    EXPECT_EQ(UpdateSignature::verify(package + "\n", signature, maker.publicKeyBase64()),
              Verification::badSignature);
    // A stranger's valid signature of the same bytes fails against the maker's key, and the
    // maker's signature fails against the stranger's key.
    EXPECT_EQ(UpdateSignature::verify(package, stranger.sign(package), maker.publicKeyBase64()),
              Verification::badSignature);
    EXPECT_EQ(UpdateSignature::verify(package, signature, stranger.publicKeyBase64()),
              Verification::badSignature);
}

TEST(UpdateSignatureTest, MissingOrMalformedKeysAndSignaturesNeverVerify)
{
    const apptest::TestSigner maker;
    const QByteArray package("payload");
    const QString signature = maker.sign(package);

    // A blank or whitespace-only key gives noPublicKey; text that is not base64, or decodes to 31
    // bytes rather than Ed25519's 32, gives badPublicKey.
    EXPECT_EQ(UpdateSignature::verify(package, signature, QString()), Verification::noPublicKey);
    EXPECT_EQ(UpdateSignature::verify(package, signature, "   "), Verification::noPublicKey);
    EXPECT_EQ(UpdateSignature::verify(package, signature, "not base64!"), Verification::badPublicKey);
    EXPECT_EQ(UpdateSignature::verify(package, signature, QByteArray(31, 'k').toBase64()),
              Verification::badPublicKey);
    // An empty signature, one that is not base64, or one decoding to 63 bytes rather than
    // Ed25519's 64 all give badSignature.
    EXPECT_EQ(UpdateSignature::verify(package, QString(), maker.publicKeyBase64()),
              Verification::badSignature);
    EXPECT_EQ(UpdateSignature::verify(package, "***", maker.publicKeyBase64()), Verification::badSignature);
    EXPECT_EQ(UpdateSignature::verify(package, QByteArray(63, 's').toBase64(), maker.publicKeyBase64()),
              Verification::badSignature);

    // The same key rules apply: the maker's key is usable, an empty or short text is not.
    EXPECT_TRUE(UpdateSignature::isUsablePublicKey(maker.publicKeyBase64()));
    EXPECT_FALSE(UpdateSignature::isUsablePublicKey(QString()));
    EXPECT_FALSE(UpdateSignature::isUsablePublicKey("abc"));
}

} // namespace
