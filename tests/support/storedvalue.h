// What the settings store holds under a key, byte for byte, for tests that check the sizes and
// layouts of stored values.
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "platform/registrykey.h"

namespace storedvalue {

// The bytes of value name under key, or nothing when it is missing.
inline std::optional<QByteArray> Bytes(const QString& key, const char* name)
{
    CRegistryKey store(key, false);
    char buffer[64] = {};
    qsizetype size = sizeof buffer;
    if (!store.ReadBinary(QLatin1String(name), buffer, size)) return std::nullopt;
    return QByteArray(buffer, size);
}

// 32-bit numbers as the store keeps them: in the machine's order, one after another.
inline QByteArray Int32s(std::initializer_list<std::int32_t> values)
{
    QByteArray bytes;
    for (std::int32_t v : values) bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    return bytes;
}

} // namespace storedvalue
