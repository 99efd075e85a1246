#pragma once
// The profile and facility settings page ("/profile/edit"): personal and
// contact data, the workspace block of doctors, facility managers and
// partners, the images (avatar, signature stamp, facility logo), the brand
// colour and the password, saved together through ProfileSettingsNotifier.
//
// The form takes its values from the loaded profile (the notifier's user and
// detailed map) and follows newer loads (the server's copy after the cached
// one) until the user edits a field; the save button stays disabled until the
// form has been filled, so defaults never overwrite real values.

#include "core/bilingual.h"
#include "shell/profile/profile_settings_notifier.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class AuthNotifier;
class AvatarImage;
class ElidedLabel;

class ProfileSettingsScreen : public QWidget {
  Q_OBJECT
 public:
  // Takes ownership of `notifier`; `auth` must outlive the page.
  ProfileSettingsScreen(AuthNotifier& auth, std::unique_ptr<ProfileSettingsNotifier> notifier,
                        QWidget* parent = nullptr);
  ~ProfileSettingsScreen() override;

  ProfileSettingsNotifier& notifier() const { return *notifier_; }
  bool isFilled() const { return filled_; }

  // "New passwords do not match." and "Password must be at least 6
  // characters." (English in both languages).
  static const QString& passwordsDifferText();
  static const QString& passwordTooShortText();

  // Checks the passwords and hands the form to the notifier.
  void saveProfile();

 private:
  void render(const ProfileSettingsState& state);
  void fillFromProfile(const ProfileSettingsState& state);
  void retranslate();
  void rebuildWorkspace();
  void renderSwatches();
  void renderImageRows();
  void pickImage(std::optional<QString>* target);
  std::optional<UserProfile> shownUser() const;

  AuthNotifier& auth_;
  std::unique_ptr<ProfileSettingsNotifier> notifier_;
  ProfileSettingsState previous_;
  bool filled_ = false;
  bool edited_ = false;
  bool filling_ = false;

  QString specialty_;
  QString brandColour_;
  std::optional<QString> pickedAvatar_;
  std::optional<QString> pickedStamp_;
  std::optional<QString> pickedLogo_;

  QLabel* title_ = nullptr;
  QToolButton* refresh_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* form_ = nullptr;
  QWidget* formPage_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  AvatarImage* avatar_ = nullptr;
  ElidedLabel* headerName_ = nullptr;
  ElidedLabel* headerContact_ = nullptr;
  QLabel* headerRole_ = nullptr;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* city_ = nullptr;
  QString country_ = QStringLiteral("Yemen");
  QLineEdit* currentPassword_ = nullptr;
  QLineEdit* newPassword_ = nullptr;
  QLineEdit* confirmPassword_ = nullptr;
  QPlainTextEdit* bio_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QLineEdit* organisation_ = nullptr;
  QPlainTextEdit* headerAddress_ = nullptr;
  QComboBox* specialtyBox_ = nullptr;
  QWidget* doctorBlock_ = nullptr;
  QWidget* facilityBlock_ = nullptr;
  QWidget* swatches_ = nullptr;
  QPushButton* stampButton_ = nullptr;
  AvatarImage* stampPreview_ = nullptr;
  QPushButton* logoButton_ = nullptr;
  AvatarImage* logoPreview_ = nullptr;
  QPushButton* save_ = nullptr;
  QWidget* tabPages_[3] = {};
  QLabel* tabTitles_[3] = {};
};

}  // namespace hc
