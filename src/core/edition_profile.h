#pragma once
// The four editions built from one code base.
//
// The build flavour (CMake cache variable EDITION_FLAVOR) is compiled into the
// binary; selectEditionProfile() turns it into the current EditionProfile,
// which is set once per process and never replaced.

#include <QRgb>
#include <QString>

namespace hc {

// Declared in this order; code that picks by position relies on it.
enum class AppFlavor { telvaLis = 0, orlendLabHospital = 1, sumaro = 2, veltaris = 3 };

// "telvaLis", "orlendLabHospital", ... (the bare value name).
QString flavorName(AppFlavor flavor);
// "AppFlavor.telvaLis", ...
QString flavorText(AppFlavor flavor);

struct EditionProfile {
  AppFlavor flavor;
  QString nameEn;
  QString nameAr;
  QString titleEn;
  QString titleAr;
  QString descriptionEn;
  QString descriptionAr;
  QString applicationId;
  QRgb primaryColor;
  QRgb darkColor;
  QRgb accentColor;
  QRgb secondaryColor;
  QString editionKey;
  QString logoAsset;
  QString iconAsset;

  // The current profile; selects it from the build flavour when none is set.
  static const EditionProfile& current();
};

// The profile for a flavour text (lower-cased and trimmed before matching).
const EditionProfile& profileForFlavorText(const QString& flavourText);
// The profile of an edition.
const EditionProfile& profileFor(AppFlavor flavor);

// The flavour text compiled into this binary.
QString buildFlavorText();

// Sets the current profile from the build flavour (no-op once set).
void selectEditionProfile();

// "<nameAr> | <nameEn>" of the current profile.
QString editionTitleLine();

// True for the hospital and the hospital-with-laboratory editions.
bool isHospitalEdition();

namespace testing {
// Replaces the current profile (tests of edition-dependent behaviour only).
void overrideEditionProfile(AppFlavor flavor);
// Forgets the current profile so that the next reader selects it again.
void resetEditionProfile();
}  // namespace testing

}  // namespace hc
