#pragma once
// A multipart/form-data body: text fields and files, in the order added.

#include <QByteArray>
#include <QString>

#include <vector>

namespace hc {

// The name a local file is uploaded under: the part of `path` after its last
// "/" or "\" (a backslash), so that a Windows path names its file the same way on every
// platform ("C:\x\scan.zip" and "/home/u/scan.zip" both give "scan.zip").
QString uploadFileName(const QString& path);

class MultipartForm {
 public:
  struct Field {
    QString name;
    QString value;
  };
  struct File {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
  };

  MultipartForm& addField(QString name, QString value);
  MultipartForm& addFile(QString name, QString fileName, QByteArray data,
                         QByteArray contentType = "application/octet-stream");

  const std::vector<Field>& fields() const { return fields_; }
  const std::vector<File>& files() const { return files_; }

  // The encoded body with `boundary` (fields first, then files). Quotes and
  // line breaks in names and file names are percent-encoded so that they
  // cannot break out of their header.
  QByteArray encode(const QByteArray& boundary) const;

 private:
  std::vector<Field> fields_;
  std::vector<File> files_;
};

}  // namespace hc
