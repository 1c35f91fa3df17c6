#include "SigningFixture.h"

#include "support/TestSupport.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <filesystem>

namespace quorlin::test {
namespace {

using IdentityStoreTest = SigningFixture;

TEST_F(IdentityStoreTest, ImportStoresThePrivateKeyEncryptedInAPrivateFile) {
    const std::optional<SigningIdentity> identity = importIdentity(leaf);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->name, signerName);
    const QString stored = identity->secIdentity.filePath;
    EXPECT_TRUE(stored.startsWith(services.identitiesFolder()));

    namespace fs = std::filesystem;
    EXPECT_EQ(fs::status(stored.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const QByteArray contents = readFile(stored);
    EXPECT_TRUE(contents.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    EXPECT_FALSE(contents.contains("-----BEGIN PRIVATE KEY-----"));
    EXPECT_EQ(contents.count("-----BEGIN CERTIFICATE-----"), 3);

    openssl::Bio withoutPassphrase = openssl::memoryReader(contents);
    const auto refuse = [](char*, int, int, void*) { return -1; };
    EXPECT_EQ(PEM_read_bio_PrivateKey(withoutPassphrase.get(), nullptr, refuse, nullptr), nullptr);
    const QByteArray wrong = "not the passphrase";
    openssl::Bio withWrongPassphrase = openssl::memoryReader(contents);
    EXPECT_EQ(
        PEM_read_bio_PrivateKey(withWrongPassphrase.get(), nullptr, nullptr, const_cast<char*>(wrong.data())),
        nullptr);
    const QByteArray right = storePassphrase.toUtf8();
    openssl::Bio withPassphrase = openssl::memoryReader(contents);
    const openssl::Key key(
        PEM_read_bio_PrivateKey(withPassphrase.get(), nullptr, nullptr, const_cast<char*>(right.data())));
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_eq(key.get(), leaf.key.get()), 1);
    ERR_clear_error();
}

TEST_F(IdentityStoreTest, ImportRefusesAWrongPasswordOrAFileThatIsNoArchive) {
    const QString p12 = writeFile(QStringLiteral("identity.p12"),
                                  TestPki::pkcs12(leaf, {intermediate.certificate.get()}, p12Password));
    EXPECT_FALSE(services.importPKCS12(p12, QStringLiteral("wrong"), storePassphrase));
    EXPECT_FALSE(services.importPKCS12(writeFile(QStringLiteral("text.p12"), "plain text"), p12Password,
                                       storePassphrase));
    EXPECT_FALSE(services.importPKCS12(path(QStringLiteral("missing.p12")), p12Password, storePassphrase));
    EXPECT_FALSE(services.importPKCS12(p12, p12Password, QString()));
    EXPECT_TRUE(QDir(services.identitiesFolder()).isEmpty());
    EXPECT_EQ(services.listIdentities(), QList<SigningIdentity>{});
}

TEST_F(IdentityStoreTest, ImportReadsArchivesEncryptedWithLegacyCiphers) {
    const QString certificate = writeFile(QStringLiteral("leaf.pem"), TestPki::pem(leaf.certificate.get()));
    const QString key = writeFile(QStringLiteral("leaf.key"), TestPki::unencryptedKeyPem(leaf.key.get()));
    const QString p12 = path(QStringLiteral("legacy.p12"));
    const ProcessResult made = runOpenSsl({"pkcs12", "-export", "-legacy", "-in", certificate, "-inkey", key,
                                           "-passout", "pass:" + p12Password, "-out", p12});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();

    const std::optional<SigningIdentity> identity = services.importPKCS12(p12, p12Password, storePassphrase);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->name, signerName);
}

TEST_F(IdentityStoreTest, ListingReadsNamesWithoutAskingForAPassphrase) {
    const std::optional<SigningIdentity> named = importIdentity(leaf);
    const std::optional<SigningIdentity> nameless = importIdentity(namelessLeaf);
    const std::optional<SigningIdentity> secondNameless =
        importIdentity(TestPki::issue(std::nullopt, &intermediate, false));
    ASSERT_TRUE(named && nameless && secondNameless);

    const std::optional<QList<SigningIdentity>> identities = services.listIdentities();
    ASSERT_TRUE(identities);
    ASSERT_EQ(identities->size(), 3);
    EXPECT_EQ(identities->count(*named), 1);
    EXPECT_EQ(identities->count(*nameless), 1);
    EXPECT_TRUE(passphrases.askedFor.isEmpty());

    EXPECT_TRUE(services.hasIdentity(signerName));
    EXPECT_FALSE(services.hasIdentity(QStringLiteral("Quorlin Test Signe")));
    EXPECT_EQ(services.identityNamed(signerName), named);
    // Identities without a common name share the one label; the first listed is the one found.
    const auto firstUnknown =
        std::find_if(identities->begin(), identities->end(),
                     [](const SigningIdentity& identity) { return identity.name == "Unknown"; });
    ASSERT_NE(firstUnknown, identities->end());
    EXPECT_EQ(services.identityNamed(QStringLiteral("Unknown")), *firstUnknown);
}

TEST_F(IdentityStoreTest, ListingSkipsFilesThatHoldNoCertificate) {
    ASSERT_TRUE(importIdentity(leaf));
    QFile stray(QDir(services.identitiesFolder()).filePath(QStringLiteral("stray.pem")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(TestPki::unencryptedKeyPem(leaf.key.get()));
    stray.close();
    const std::optional<QList<SigningIdentity>> identities = services.listIdentities();
    ASSERT_TRUE(identities);
    ASSERT_EQ(identities->size(), 1);
    EXPECT_EQ(identities->first().name, signerName);
}

TEST_F(IdentityStoreTest, TrustNeedsTheRootAmongTheAnchorsAndAValidCertificate) {
    const std::optional<SigningIdentity> identity = importIdentity(leaf);
    const std::optional<SigningIdentity> expired = importIdentity(expiredLeaf);
    ASSERT_TRUE(identity && expired);
    EXPECT_FALSE(identity->isTrusted);
    EXPECT_FALSE(services.isTrusted(*identity));

    trustRoot();
    EXPECT_TRUE(services.isTrusted(*identity));
    EXPECT_FALSE(services.isTrusted(*expired));
    EXPECT_TRUE(services.identityNamed(signerName)->isTrusted);
    EXPECT_FALSE(services.identityNamed(QStringLiteral("Expired Signer"))->isTrusted);
    EXPECT_FALSE(services.isTrusted(SigningIdentity{signerName, {path(QStringLiteral("gone.pem"))}, true}));

    // An anchor may be a DER certificate as well.
    QFile::rename(QDir(services.anchorsFolder()).filePath(QStringLiteral("root.pem")), path("x"));
    EXPECT_FALSE(services.isTrusted(*identity));
    QFile anchor(QDir(services.anchorsFolder()).filePath(QStringLiteral("root.cer")));
    ASSERT_TRUE(anchor.open(QIODevice::WriteOnly));
    anchor.write(der(root.certificate.get()));
    anchor.close();
    EXPECT_TRUE(services.isTrusted(*identity));
}

} // namespace
} // namespace quorlin::test
