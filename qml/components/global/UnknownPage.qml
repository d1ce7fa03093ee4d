import QtQuick
import Tesselo.Components

// The page shown for a route name that is not in the route table.
MyPlaceholderPage {
    routeName: "/unknown"
    bodyText: "页面走丢了......"
    bodyUnits: 50
}
