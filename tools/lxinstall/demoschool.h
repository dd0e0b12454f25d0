#pragma once

#include "tools/lxinstall/installer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// "--demo": adds a small Dutch demo school to a fresh installation: two groups with their
// pupils, an exercise folder with word lists for groups 4 to 6, letter lists, stored syllable
// splits, remarks, pictures and spoken words. Added once; a second run finds it and adds only the
// stored splits delivered since (demosplits.h).
namespace lx::install {

// Registers the "--demo" step with the installer.
void AddDemoStep();

// The step itself, for callers that install without the command line.
void InstallDemoSchool(const InstallContext &context);

// The demo's pictures in images/: missing ones written, the suite's earlier versions renewed,
// the school's own left alone.
void WriteDemoPictures(const InstallContext &context);

// A demo picture as lxinstall writes it: a BMP of 24 bits per pixel.
QByteArray DemoPictureBytes(const QImage &image);

// The SHA-256 of a picture's pixels (the file's header holds the screen's resolution, which
// differs between programs).
QByteArray DemoPictureChecksum(const QImage &image);

// Whether the file at path is one of the suite's earlier versions of the demo picture name, which
// a later run may replace; a picture the school changed never is.
bool IsEarlierDemoPicture(const QString &name, const QString &path);

// Speaks a word to a WAV file with espeak-ng's Dutch voice; false when that is not possible.
bool RecordWord(const QString &word, const QString &wavPath);

} // namespace lx::install
