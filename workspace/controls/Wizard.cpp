#include "workspace/controls/Wizard.h"

#include "workspace/app/UiPrompts.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// A picture drawn at exactly Size pixels on white (the colour of the header band it sits in), so that
// the page's layout does not depend on the screen's scaling.
QPixmap RenderPicture(const QString &Resource, QSize Size)
{
    QSvgRenderer renderer(Resource);
    if (!renderer.isValid())
        return {};
    QImage image(Size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(Size)));
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap WizardImageSmall()
{
    return RenderPicture(QStringLiteral(":/images/wizardsmall.svg"), WizardImageSmallSize);
}

QPixmap WizardImageBig(QSize Size)
{
    return RenderPicture(QStringLiteral(":/images/wizardbig.svg"), Size);
}

TfrmWizard::TfrmWizard(QWidget *parent) : QDialog(parent), pnlWizard(new TlxWizard(this))
{
    setWindowTitle(tr("Wizard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlWizard);
    resize(492, 356);
    setMinimumSize(450, 330);
    pnlWizard->SetImageSmall(WizardImageSmall());
    pnlWizard->SetImageBig(WizardImageBig(), [](QSize size) { return WizardImageBig(size); });

    pnlWizard->SetButtonEvent(bkFinish, [this](QObject *sender) { pnlWizardFinishButtonClick(sender); });
    pnlWizard->SetButtonEvent(bkCancel, [this](QObject *sender) { pnlWizardCancelButtonClick(sender); });
    TfrmWizard::FormCreate();
}

void TfrmWizard::FormCreate()
{
    Finished = false;
    ClosePrompt = tr("Do you want to close this wizard?");
}

bool TfrmWizard::FormCloseQuery()
{
    if (Finished)
        return true;
    return UiPrompts::instance().message(this, QMessageBox::Question, windowTitle(), ClosePrompt,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void TfrmWizard::pnlWizardCancelButtonClick(QObject *)
{
    close();
}

void TfrmWizard::pnlWizardFinishButtonClick(QObject *)
{
    Finished = true;
    close();
}

void TfrmWizard::setVisible(bool visible)
{
    if (visible && !isVisible())
        pnlWizard->GrowWindowToFitPages();
    QDialog::setVisible(visible);
}

void TfrmWizard::reject()
{
    close();
}

void TfrmWizard::closeEvent(QCloseEvent *e)
{
    // A wizard that is not shown has nothing to ask about.
    if (isVisible() && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    e->accept();
    // done() rather than reject(): reject() comes back here.
    done(QDialog::Rejected);
}

void TfrmWizard::keyPressEvent(QKeyEvent *e)
{
    // Esc presses Cancel, so the page's own Cancel handling runs and the question is asked; while
    // Cancel is hidden or disabled Esc does nothing.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        TlxWizardButton *cancel = pnlWizard->Buttons[bkCancel];
        if (cancel->isVisible() && cancel->isEnabled())
            cancel->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
