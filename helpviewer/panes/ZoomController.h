#pragma once

#include <QObject>

// The page's zoom in per cent, in the steps readers know from browsers,
// from 50 % to 300 %.
class ZoomController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinimum = 50;
    static constexpr int kMaximum = 300;
    static constexpr int kActualSize = 100;

    explicit ZoomController(QObject *parent = nullptr);

    int percent() const { return m_percent; }
    // Any value is brought into range; a stored value may be anything.
    void setPercent(int percent);

    void zoomIn();
    void zoomOut();
    void actualSize() { setPercent(kActualSize); }

    bool canZoomIn() const { return m_percent < kMaximum; }
    bool canZoomOut() const { return m_percent > kMinimum; }

Q_SIGNALS:
    void changed(int percent);

private:
    int m_percent = kActualSize;
};
