// Offline credentials: the salt, the digest, one entry per normalised login
// name, and verification.

#include "shell/auth/offline_credentials.h"

#include "auth_test_fixture.h"
#include "core/errors.h"
#include "support/fake_clock.h"

#include <QCryptographicHash>

namespace hc {
namespace {

// Checks the credentials that let a user sign in without the server: a random salt, a salted
// SHA-256 digest, and a box entry that verify() turns back into the stored profile or into
// nothing. The tests write through the credential store and read the box directly, so they fix the
// stored format as well as the behaviour. This helper builds profiles that differ only in the
// username, which lets a returned profile be compared as a whole.
UserProfile user(const QString& name) {
  UserProfile u;
  u.id = 5;
  u.username = name;
  u.role = QStringLiteral("DOCTOR");
  u.bio = QStringLiteral("Cardiology");  // complete, so that it reads back equal
  u.consultationFee = 2500;
  u.clinicId = QStringLiteral("c-1");
  return u;
}

TEST(OfflineCredentialDigest, SaltIs16RandomBytesInBase64UrlWithPadding) {
  // The byte 0xFB yields the two characters in which base64url differs from plain base64, "-" and
  // "_". Three such bytes encode to "-_v7"; 16 bytes make five of these groups, and the one left
  // over becomes "-w==", 24 characters in total.
  const QString salt = newCredentialSalt([](int n) { return QByteArray(n, char(0xFB)); });
  EXPECT_EQ(salt, QStringLiteral("-_v7-_v7-_v7-_v7-_v7-w=="));
  EXPECT_EQ(newCredentialSalt().size(), 24);
  EXPECT_NE(newCredentialSalt(), newCredentialSalt());
}

TEST(OfflineCredentialDigest, DigestCoversSaltColonPasswordColonSalt) {
  const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
  // The password contains the separator itself and non-ASCII letters: colons are not escaped, and
  // the text is hashed as UTF-8. The salt goes in as its base64 text, not decoded.
  const QString password = QStringLiteral("pa:ss:كلمة");
  const QByteArray expected =
      QCryptographicHash::hash((salt + ":" + password + ":" + salt).toUtf8(),
                               QCryptographicHash::Sha256)
          .toHex();
  EXPECT_EQ(hashOfflinePassword(password, salt), QString::fromLatin1(expected));
  // SHA-256 gives 32 bytes, written as two hex digits each.
  EXPECT_EQ(hashOfflinePassword(password, salt).size(), 64);
  EXPECT_NE(hashOfflinePassword(password, salt), hashOfflinePassword(password, salt + "x"));
  EXPECT_TRUE(digestsEqual(QStringLiteral("ab"), QStringLiteral("ab")));
  EXPECT_FALSE(digestsEqual(QStringLiteral("ab"), QStringLiteral("ac")));
  // A shared prefix is not enough; different lengths compare as unequal.
  EXPECT_FALSE(digestsEqual(QStringLiteral("ab"), QStringLiteral("abc")));
}

class OfflineCredentialStoreTest : public ::testing::Test {
 protected:
  test::IdentityBoxes boxes;
  test::FakeClock clock{QDateTime(QDate(2026, 3, 1), QTime(8, 30, 5, 120), Qt::LocalTime)};
  // Built from the boxes and the clock, so it must be declared after them: members are initialised
  // in declaration order.
  OfflineCredentialStore credentials{boxes.store, clock};
};

TEST_F(OfflineCredentialStoreTest, EntryIsKeyedByTheNormalisedNameAndHoldsNoPassword) {
  // The login name differs from the profile's username "a" on purpose. The key and the entry's
  // "username" come from the login name, trimmed and lower-cased, while the profile keeps its own.
  credentials.store(QStringLiteral("s3cret-pass"), user(QStringLiteral("a")),
                    QStringLiteral("  Dr.Sara@Example.COM "));

  JsonBox box = boxes.credentials();
  ASSERT_EQ(box.size(), 1u);
  const Json entry = box.get(QStringLiteral("dr.sara@example.com"));
  std::vector<std::string> keys;
  for (auto it = entry.begin(); it != entry.end(); ++it) keys.push_back(it.key());
  // The comparison is ordered, so the sequence in which the fields are written is part of the
  // check.
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "salt", "hash", "profile", "updated_at"}));
  EXPECT_EQ(entry["username"], "dr.sara@example.com");
  EXPECT_EQ(entry["salt"].get<std::string>().size(), 24u);
  // The salt is random, so the expected digest is computed with the salt read back from the entry.
  EXPECT_EQ(entry["hash"], toStd(hashOfflinePassword(QStringLiteral("s3cret-pass"),
                                                     fromStd(entry["salt"].get<std::string>()))));
  EXPECT_EQ(entry["profile"], userProfileToJson(user(QStringLiteral("a"))));
  // Local time with milliseconds and no zone suffix, taken from the fake clock.
  EXPECT_EQ(entry["updated_at"], "2026-03-01T08:30:05.120");
  EXPECT_EQ(dumpCompact(entry).find("s3cret-pass"), std::string::npos);

  const auto found =
      credentials.verify(QStringLiteral("s3cret-pass"), QStringLiteral("dr.sara@example.com"));
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, user(QStringLiteral("a")));
  // Lookups normalise the name as well, so case and outer spaces do not matter.
  EXPECT_TRUE(credentials.hasEntry(QStringLiteral("DR.SARA@example.com ")));
}

TEST_F(OfflineCredentialStoreTest, SecondStoreReplacesTheEntryWithANewSalt) {
  credentials.store(QStringLiteral("one"), user(QStringLiteral("first")), QStringLiteral("Name"));
  const Json before = boxes.credentials().get(QStringLiteral("name"));
  // "Name" and "name" normalise to the same key, so this overwrites the first entry, and password
  // "one" stops working.
  credentials.store(QStringLiteral("two"), user(QStringLiteral("second")), QStringLiteral("name"));
  const Json after = boxes.credentials().get(QStringLiteral("name"));

  EXPECT_EQ(boxes.credentials().size(), 1u);
  EXPECT_NE(before["salt"], after["salt"]);
  EXPECT_EQ(after["profile"]["username"], "second");
  EXPECT_FALSE(credentials.verify(QStringLiteral("one"), QStringLiteral("name")));
  EXPECT_TRUE(credentials.verify(QStringLiteral("two"), QStringLiteral("name")));
}

TEST_F(OfflineCredentialStoreTest, WrongPasswordOrUnknownNameGivesNothing) {
  credentials.store(QStringLiteral("right"), user(QStringLiteral("a")), QStringLiteral("n"));
  // A wrong password and an unknown name give the same empty result; hasEntry() is what tells them
  // apart.
  EXPECT_FALSE(credentials.verify(QStringLiteral("wrong"), QStringLiteral("n")));
  EXPECT_FALSE(credentials.verify(QStringLiteral("right"), QStringLiteral("other")));
  EXPECT_FALSE(credentials.hasEntry(QStringLiteral("other")));
}

TEST_F(OfflineCredentialStoreTest, EntryOfTheWrongShapeOrAMissingBoxThrows) {
  // This entry lacks the salt and the profile. It must throw, so that a damaged entry is not
  // mistaken for a wrong password.
  boxes.credentials().put(QStringLiteral("n"), Json{{"username", "n"}, {"hash", "00"}});
  EXPECT_THROW(credentials.verify(QStringLiteral("x"), QStringLiteral("n")), FormatError);

  store::Zorel empty;  // no box is open there
  empty.init(boxes.dir.filePath(QStringLiteral("other")).toStdString());
  OfflineCredentialStore nowhere(empty, clock);
  EXPECT_THROW(nowhere.verify(QStringLiteral("x"), QStringLiteral("n")), store::ZorelError);
  // Writing fails as loudly as reading, so a credential that could not be saved does not go
  // unnoticed.
  EXPECT_THROW(nowhere.store(QStringLiteral("x"), user(QStringLiteral("a")), QStringLiteral("n")),
               store::ZorelError);
}

}  // namespace
}  // namespace hc
