#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>

class QWidget;

namespace orbitest {

// Texts that name the program and its authors.
inline constexpr char OrbitestCopyright[] = "(c) 2025 Orbitest authors";
inline constexpr char OrbitestWebAddress[] = "https://orbitest.example.org";

// Names the running program "Orbitest", desktop entry io.github.orbitest.Orbitest. It sets no
// display name: with one, the window system would append a dash and "Orbitest" to every title,
// so the main window's caption, "Confirm" and "Information" would not read as the program sets
// them.
void nameApplication();

// The program's icon, from the program's resources.
[[nodiscard]] QIcon programIcon();

// A font of the named family at a height in pixels; fontconfig substitutes a family the machine
// lacks (Arial and Times New Roman by their metric-compatible Liberation faces).
[[nodiscard]] QFont pixelFont(const QString& family, int pixelHeight, bool bold);
// The same at a size in points.
[[nodiscard]] QFont pointFont(const QString& family, int points, bool bold);

// Paints the widget's own background in color (it fills it itself from now on).
void setBackground(QWidget* widget, const QColor& color);
// The widget's text colour (WindowText and Text roles).
void setTextColor(QWidget* widget, const QColor& color);

// A button's caption with its first letter as the access key (Alt and that letter): "&Close".
[[nodiscard]] QString withMnemonic(const QString& caption);

// The contrast ratio of two colours as WCAG 2 defines it: from 1 (the same) to 21 (black on white).
[[nodiscard]] double contrastRatio(const QColor& a, const QColor& b);

// A background on which text of the colour `text` reads: `preferred` (the palette's) when the two
// differ by at least 4.5:1, else the classic button face (Silver) the program's colours were
// chosen for, else white or black, whichever differs more. So a colour of the design stays
// readable under a dark palette.
[[nodiscard]] QColor readableBackground(const QColor& text, const QColor& preferred);

// Colours the program uses by their classic names.
inline const QColor Silver { 192, 192, 192 };
inline const QColor Lime { 0, 255, 0 };
inline const QColor ClassicGreen { 0, 128, 0 };
inline const QColor Maroon { 128, 0, 0 };
inline const QColor Navy { 0, 0, 128 };

} // namespace orbitest
