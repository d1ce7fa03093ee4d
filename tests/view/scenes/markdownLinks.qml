import QtQuick
import Tesselo.Components

KitScene {
    id: scene
    MyMarkdown { width: 600; shrink: true; markdown: "[a](https://x.example) [b](file:///etc/passwd)" }
}
