#pragma once

#include <QColor>
#include <QString>

#include <array>

// Markdown turned into the rich text a Text item shows, styled as the kit's markdown view:
// headings 1–6 bold in the main colour at their sizes; paragraphs and list items in the
// secondary colour; links in the accent colour; inline code in the accent colour on a tinted
// background; quotes and code blocks on the block background. (Rounded block corners are beyond
// what Qt's rich text draws.) Parsing is Qt's own (CommonMark with GitHub's extensions).
struct MyMarkdownStyle_c {
    QColor mainColor, crossColor, linkColor, codeBackground, blockBackground;
    std::array<double, 6> headingPx{56, 52, 48, 44, 40, 36};
    double bodyPx = 42;
};

QString myMarkdownToHtml(const QString &markdown, const MyMarkdownStyle_c &style);
