#include "core/edition_profile.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace hc {
namespace {

class EditionProfileTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::resetEditionProfile(); }
};

TEST_F(EditionProfileTest, FlavourTextSelectsTheEdition) {
  struct Case {
    const char* text;
    AppFlavor flavor;
  };
  const Case cases[] = {
      {" Veltaris ", AppFlavor::veltaris},  {"hospital", AppFlavor::veltaris},
      {"sumaro", AppFlavor::sumaro},        {"CLINIC", AppFlavor::sumaro},
      {"orlendlab", AppFlavor::orlendLabHospital}, {"orlend", AppFlavor::orlendLabHospital},
      {"hospital_lab", AppFlavor::orlendLabHospital}, {"lab", AppFlavor::telvaLis},
      {"telva", AppFlavor::telvaLis},       {"", AppFlavor::telvaLis},
      {"anything", AppFlavor::telvaLis},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profileForFlavorText(QString::fromUtf8(c.text)).flavor, c.flavor) << c.text;
  }
  EXPECT_EQ(profileForFlavorText(QStringLiteral("hospital_lab")).editionKey,
            QStringLiteral("orlendlab"));
}

TEST_F(EditionProfileTest, FlavourOrderAndTexts) {
  EXPECT_EQ(static_cast<int>(AppFlavor::telvaLis), 0);
  EXPECT_EQ(static_cast<int>(AppFlavor::orlendLabHospital), 1);
  EXPECT_EQ(static_cast<int>(AppFlavor::sumaro), 2);
  EXPECT_EQ(static_cast<int>(AppFlavor::veltaris), 3);
  EXPECT_EQ(flavorText(AppFlavor::veltaris), QStringLiteral("AppFlavor.veltaris"));
  EXPECT_EQ(flavorName(AppFlavor::orlendLabHospital), QStringLiteral("orlendLabHospital"));
}

TEST_F(EditionProfileTest, TitleLineAndHospitalTest) {
  testing::overrideEditionProfile(AppFlavor::veltaris);
  EXPECT_EQ(editionTitleLine(), QStringLiteral("فلتاريس | Veltaris OS"));
  EXPECT_TRUE(isHospitalEdition());
  testing::overrideEditionProfile(AppFlavor::orlendLabHospital);
  EXPECT_TRUE(isHospitalEdition());
  testing::overrideEditionProfile(AppFlavor::sumaro);
  EXPECT_FALSE(isHospitalEdition());
  testing::overrideEditionProfile(AppFlavor::telvaLis);
  EXPECT_FALSE(isHospitalEdition());
}

TEST_F(EditionProfileTest, ColoursAndAssets) {
  const auto& lab = profileFor(AppFlavor::telvaLis);
  EXPECT_EQ(lab.primaryColor, 0xFF6D28D9u);
  EXPECT_EQ(lab.accentColor, 0xFF16C60Cu);
  EXPECT_EQ(lab.logoAsset, QStringLiteral("assets/flavors/telvalis/logo.png"));
  const auto& hospital = profileFor(AppFlavor::veltaris);
  EXPECT_EQ(hospital.darkColor, 0xFF002B6Bu);
  EXPECT_EQ(hospital.secondaryColor, 0xFFE11D48u);
  EXPECT_EQ(profileFor(AppFlavor::sumaro).editionKey, QStringLiteral("clinic"));
  for (auto f : {AppFlavor::telvaLis, AppFlavor::orlendLabHospital, AppFlavor::sumaro,
                 AppFlavor::veltaris}) {
    EXPECT_FALSE(QPixmap(QStringLiteral(":/") + profileFor(f).logoAsset).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/") + profileFor(f).iconAsset).isNull());
  }
}

TEST_F(EditionProfileTest, ReadingBeforeSelectionSelectsTheBuildFlavour) {
  testing::resetEditionProfile();
  EXPECT_EQ(EditionProfile::current().flavor,
            profileForFlavorText(buildFlavorText()).flavor);
}

}  // namespace
}  // namespace hc
