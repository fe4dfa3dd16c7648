// The pixel size of a PNG, JPEG, GIF or BMP file, from its header alone: the companion adds maps
// without any image module, and no pixel is decoded to learn a size.
#pragma once

#include <QSize>
#include <QString>

// False with the reason (one sentence, for the user) in *reason when the file cannot be read, is
// of none of these kinds, or its header is cut short or gives no size.
bool ReadImageSize(const QString& path, QSize& size, QString* reason);
