#pragma once
// The imaging study over a loopback server: a signed-in client, the public
// origin "https://pacs.example" for image paths, and a notifier for study 7.

#include "core/app_settings.h"
#include "core/network/client_fixture.h"
#include "features/imaging/state/imaging_study_notifier.h"

#include <memory>

namespace hc::test {

class ImagingStudyFixture : public ClientFixture {
 protected:
  ImagingStudyFixture() {
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    AppSettings settings = savedSettings_;
    settings.publicWebUrl = QStringLiteral("https://pacs.example");
    setAppSettings(settings);
    notifier = std::make_unique<ImagingStudyNotifier>(
        7, std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  }
  ~ImagingStudyFixture() override {
    notifier.reset();
    setAppSettings(savedSettings_);
  }

  static QString studyPath() { return QStringLiteral("/api/imaging/dicom/study/7/"); }
  static QString professorPath() { return QStringLiteral("/api/imaging/radiology/7/ai-diagnose/"); }

  // A study of `count` images ("/scans/<n>.png") and a first reading `r1`.
  void serveStudy(int count, const char* firstReading = "r1") {
    ServerJson instances = ServerJson::array();
    for (int i = 1; i <= count; ++i)
      instances.push_back({{"image_url", "/scans/" + std::to_string(i) + ".png"}});
    server.on("GET", studyPath(),
              Reply::success(
                  {{"patient_name", "Amal Saeed"}, {"modality", "CT"}, {"instances", instances}}));
    server.on("POST", professorPath(),
              Reply::success({{"diagnosis_markdown", firstReading},
                              {"suggested_prompts", ServerJson::array({"Bone?", "Lung?"})}}));
  }

  // The bodies posted to the assistant, in order.
  std::vector<ServerJson> professorBodies() const {
    std::vector<ServerJson> bodies;
    for (const ReceivedRequest& r : server.received("POST", professorPath()))
      bodies.push_back(r.json());
    return bodies;
  }

  std::unique_ptr<ImagingStudyNotifier> notifier;

 private:
  AppSettings savedSettings_ = appSettings();
};

}  // namespace hc::test
