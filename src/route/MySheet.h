#pragma once

#include "MyPopupCall.h"
#include "MySize.h"

#include <QJSValue>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

// The size a sheet asks for, given its available height; nothing falls back to the automatic size.
using MySheetSizeBuilder = std::function<std::optional<MySize_c>(double availableHeight)>;

// A bottom sheet: the one frame every sheet goes through (MyPopup::showBottomSheetBase), with an
// optional title and description (MyPopup::showBottomSheet) above its content.
//
// Size, on each layout with the available height H: the size builder's answer for H, or the
// automatic size (autoSize). Shape: in column layout (MyAdaptiveVH_c::isColumn) the sheet spans
// the whole width on the bottom edge with its two top corners curved by 70 units; otherwise it is
// a card of the size's width, 30 units above the bottom edge, all four corners curved.
//
// `content` is a QML component (or the address of a QML file, given `contentProperties`); a
// content item with a `sheet` property gets this object there.
class MySheet_c : public MyPopupCall_c {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString depict READ depict CONSTANT)
    Q_PROPERTY(bool hasTitle READ hasTitle CONSTANT)
    Q_PROPERTY(bool showDepict READ showDepict CONSTANT)
    Q_PROPERTY(QVariant content READ content CONSTANT)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)

public:
    explicit MySheet_c(QVariant content, QObject *parent = nullptr);

    // The automatic size: 0.7 of H from 1200 units up, else 0.9 of H; unlimited width in column
    // layout, else 0.9 of the view width.
    static MySize_c autoSize(double availableHeight);
    // 0.9 of H high; width as autoSize. For tall sheets (searches, long lists).
    static MySize_c maxSize(double availableHeight);

    MySize_c sizeFor(double availableHeight) const;
    // For the view: {height, width (-1 unlimited), column, radius, roundBottom, bottomMargin}.
    Q_INVOKABLE QVariantMap layout(double availableHeight) const;

    // The title and description; the frame draws them above the content unless `inFrame` is false
    // (a content that shows them itself, as the settings-list block does).
    void setTitle(QString title, QString depict, bool inFrame = true);
    void setContentProperties(QVariantMap properties) { m_contentProperties = std::move(properties); }
    void setSizeBuilder(MySheetSizeBuilder builder) { m_sizeBuilder = std::move(builder); }
    // A QML function (height → {height, width} or nothing) as the size builder.
    void setSizeBuilder(const QJSValue &builder, QJSEngine *engine);

    QString title() const { return m_title; }
    QString depict() const { return m_depict; }
    bool hasTitle() const { return m_hasTitle; }
    bool showDepict() const { return !m_depict.isEmpty(); }
    QVariant content() const { return m_content; }
    QVariantMap contentProperties() const { return m_contentProperties; }

    static QUrl frameUrl();

private:
    QVariant m_content;
    QVariantMap m_contentProperties;
    QString m_title;
    QString m_depict;
    bool m_hasTitle = false;
    MySheetSizeBuilder m_sizeBuilder;
};
