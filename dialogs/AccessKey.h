#pragma once

#include <QString>

namespace korvale::dialogs {

/// The access-key mark of a caption ("&File"), which a screen reader does not speak.
class AccessKey final {
public:
    AccessKey() = delete;

    /// The caption without its mark; a doubled one ("&&") stands for itself.
    static QString withoutMark(const QString& caption);
};

} // namespace korvale::dialogs
