#pragma once

#include <cstdint>

#include <QObject>

#include "hoverbutton/bkhoverbtn_export.h"

namespace korvale::hoverbutton {

/// The drop-menu description a host gives a HoverCommand (its DropMenu property): five data
/// members the host reads and writes as properties; the control only reads them.
class BKHOVERBTN_EXPORT cHovBtnDropMenu final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(cHovBtnDropMenu)
    Q_CLASSINFO("TypeLibrary", "Lumbra")
    Q_CLASSINFO("ProgID", "Lumbra.cHovBtnDropMenu")
    Q_CLASSINFO("DefaultInterface", "_cHovBtnDropMenu")
    Q_PROPERTY(DropMenuOrientation DropMenuPos MEMBER DropMenuPos)
    Q_PROPERTY(bool DrawSepLine MEMBER DrawSepLine)
    Q_PROPERTY(bool DrawHoverSepLine MEMBER DrawHoverSepLine)
    Q_PROPERTY(bool DrawDownSepLine MEMBER DrawDownSepLine)
    Q_PROPERTY(qint32 DropArrowWidth MEMBER DropArrowWidth)

public:
    /// Where the menu opens; kept for hosts, the control never reads it.
    enum DropMenuOrientation : std::int32_t { hbRight = 0, hbBottom = 1 };
    Q_ENUM(DropMenuOrientation)

    /// A new description: separators while hovered and down, a drop zone 12 pixels wide.
    explicit cHovBtnDropMenu(QObject* parent = nullptr);
    ~cHovBtnDropMenu() override;

    /// Takes a counted reference (a button that shows the menu holds one).
    void AddRef();
    /// Gives a reference back; the last one deletes a menu that no parent owns.
    void Release();
    /// How many references are held.
    int refCount() const { return m_refs; }

    DropMenuOrientation DropMenuPos = hbRight;
    bool DrawSepLine = false;
    bool DrawHoverSepLine = true;
    bool DrawDownSepLine = true;
    qint32 DropArrowWidth = 12;

private:
    int m_refs = 0;
};

} // namespace korvale::hoverbutton
