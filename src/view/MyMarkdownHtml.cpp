#include "MyMarkdownHtml.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

void styleFragment(QTextCursor &cursor, const QTextFragment &fragment, const QTextCharFormat &format)
{
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

} // namespace

QString myMarkdownToHtml(const QString &markdown, const MyMarkdownStyle_c &style)
{
    QTextDocument doc;
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        const int heading = bf.headingLevel();
        const bool codeBlock = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
        const bool quote = bf.hasProperty(QTextFormat::BlockQuoteLevel) && bf.intProperty(QTextFormat::BlockQuoteLevel) > 0;
        // The block's own format draws its list marker.
        QTextCharFormat marker = block.charFormat();
        marker.clearProperty(QTextFormat::FontSizeAdjustment);
        marker.setProperty(QTextFormat::FontPixelSize, int(style.bodyPx));
        marker.setForeground(style.crossColor);
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(marker);
        if (codeBlock || quote || heading > 0) {
            QTextBlockFormat f = bf;
            if (codeBlock || quote)
                f.setBackground(style.blockBackground);
            // A heading becomes a paragraph of its own size: rich text views scale <h1>…<h6>
            // by their own rule whatever size the text inside asks for.
            if (heading > 0) {
                f.setHeadingLevel(0);
                f.setTopMargin(style.bodyPx / 2);
                f.setBottomMargin(style.bodyPx / 4);
            }
            cursor.setPosition(block.position());
            cursor.setBlockFormat(f);
        }
        // Fragments are collected first: restyling one may merge it with its neighbour.
        QList<QTextFragment> fragments;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragments.append(it.fragment());
        for (const QTextFragment &fragment : fragments) {
            QTextCharFormat cf = fragment.charFormat();
            cf.clearProperty(QTextFormat::FontSizeAdjustment);   // headings' relative sizes
            if (heading >= 1 && heading <= 6) {
                cf.setProperty(QTextFormat::FontPixelSize, int(style.headingPx[size_t(heading - 1)]));
                cf.setFontWeight(QFont::Bold);
                cf.setForeground(style.mainColor);
            } else {
                cf.setProperty(QTextFormat::FontPixelSize, int(style.bodyPx));
                cf.setForeground(style.crossColor);
            }
            if (cf.isAnchor()) {
                cf.setForeground(style.linkColor);
                cf.setFontUnderline(false);
            } else if (cf.fontFixedPitch() && !codeBlock) {
                cf.setForeground(style.linkColor);
                cf.setBackground(style.codeBackground);
            }
            styleFragment(cursor, fragment, cf);
        }
    }
    return doc.toHtml();
}
