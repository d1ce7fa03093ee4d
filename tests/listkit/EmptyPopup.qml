import QtQuick

// A popup entry with nothing to show: the place a test's list stands in for a page or sheet.
Item {}
