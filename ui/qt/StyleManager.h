// The program's looks: each is compiled into the program's resources under
// :/styles as a description (a JSON file: its name, a base widget style, the
// colours of its palette, and "tabs": "buttons" to draw page tabs as
// buttons), and is found by its name. It changes the application's style
// and palette: for the GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace varnolix::ui {

class StyleManager {
public:
    // Returns the names of the looks compiled into the program, in resource
    // order; empty when there are none.
    static QStringList StyleNames();

    // Applies the look called `name`, matched without regard to case, to the
    // whole application and returns true. Returns false when no look has that
    // name (or its description cannot be used), leaving the current look; then,
    // if `showError` is true, first says so in an error dialog.
    static bool TrySetStyle(const QString& name, bool showError);
};

}  // namespace varnolix::ui
