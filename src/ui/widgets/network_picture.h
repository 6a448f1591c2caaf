#pragma once

#include <QLabel>
#include <QPointer>
#include <QUrl>

class CircularProgress;
class QNetworkAccessManager;
class QNetworkReply;

// The address of a retailer product's picture: the configured image address, the
// catalogue's fixed folder and the product code as one path segment. An empty code
// gives an empty address (the widget then shows its placeholder), and so does a code
// that could reach outside that folder or cut the address short: one holding "/",
// "..", "?", "#" or a control character.
QUrl retailerPictureUrl(const QString& code);

// The retailer's picture address of a product code, empty for a material without a
// product link (`uri`): the widget then shows our placeholder.
QUrl materialPictureUrl(const QString& code, const QString& uri, bool large);

// The picture of a catalogue material or retailer product: the retailer's picture of
// the product code when `uri` (the product link) is set, our placeholder otherwise.
QWidget* materialPicture(const QString& code, const QString& uri, int side, bool large, QWidget* parent);

// A picture loaded from the network, scaled into the widget. Until it arrives, for
// an empty address and when loading or decoding fails, our placeholder is shown;
// with progress shown (tiles of documents and rooms), a turning arc stands over it
// while loading and an error picture replaces it when loading fails. It loads
// through the network access of its window's scope (whose disk cache keeps the
// pictures); a picture set before it reaches a scoped window loads once it is shown
// in one. A picture that closes drops its running load.
class NetworkPicture : public QLabel {
    Q_OBJECT
public:
    enum class Status { Empty, Loading, Loaded, Failed };

    explicit NetworkPicture(QWidget* parent = nullptr);
    ~NetworkPicture() override;

    // The turning arc while loading and the error picture on failure; off for plain
    // rows such as suggestions.
    void setShowsProgress(bool shows);
    Status status() const { return m_status; }

    // Starts loading `url`; a previous load still running is dropped.
    void setUrl(const QUrl& url);
    // The network access to use instead of the scope's (a picture outside every scope).
    void setNetwork(QNetworkAccessManager* network) { m_network = network; }
    QUrl url() const { return m_url; }
    // True while the placeholder is shown (tests read it).
    bool showsPlaceholder() const { return m_placeholder; }

Q_SIGNALS:
    // The load ended: with the picture, or with the placeholder.
    void finished(bool loaded);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void drop();
    void setStatus(Status status);
    void showPlaceholder();
    void showImage(const QImage& image);
    void render();

    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    QNetworkAccessManager* m_network = nullptr; // set by the caller, which keeps it alive
    bool m_waitingForScope = false;
    QPixmap m_picture;
    bool m_placeholder = true;
    bool m_showsProgress = false;
    Status m_status = Status::Empty;
    CircularProgress* m_progress = nullptr;
};
