#include "ZaltBridge/ZaltViewController.h"

#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/Context.h"
#include "ZaltView/CalculatorTheme.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace zaltbridge {

namespace {

// Printing keeps this much of the paper's width and height free around the text.
constexpr qreal printPaperAllowance = 150;
constexpr qreal printResultPanelWidth = 200;

} // namespace

ZaltViewController::ZaltViewController()
{
    runPrintJob = [this](PrintJob &job) {
        job.operation->runModal(m_calculatorView ? m_calculatorView->window() : nullptr);
    };
    m_waitTimer.setSingleShot(true);
    QObject::connect(&m_waitTimer, &QTimer::timeout, [this] { dropExpiredActions(); });
}

ZaltViewController::~ZaltViewController()
{
    setZaltEngine(nullptr);
    setCalculatorView(nullptr);
}

const zalt::Dictionary &ZaltViewController::dependencies() const
{
    static const zalt::Dictionary none;
    if (m_resultContext)
        return m_resultContext->dependencies();
    return m_dependencies ? *m_dependencies : none;
}

void ZaltViewController::setDependencies(const zalt::Dictionary &dependencies)
{
    m_resultContext.reset();
    m_dependencies = std::make_shared<const zalt::Dictionary>(dependencies);
}

void ZaltViewController::setZaltEngine(std::shared_ptr<zalt::ZaltEngine> engine)
{
    if (m_zaltEngine == engine)
        return;
    // Request ids are the engine's own.
    forgetRequests();
    m_zaltEngine = std::move(engine);
    const std::lock_guard lock(m_latestTextMutex);
    m_latestTextEngine = m_zaltEngine;
}

void ZaltViewController::setCalculatorView(zaltview::CalculatorView *view)
{
    // The view holds its delegate as a plain pointer: a view this controller no longer drives
    // must not keep calling it.
    if (m_calculatorView && m_calculatorView != view && m_calculatorView->delegate() == this)
        m_calculatorView->setDelegate(nullptr);
    // The answers of the engine so far were meant for the view given up.
    if (m_calculatorView != view)
        forgetRequests();
    m_calculatorView = view;
    if (view)
        view->setDelegate(this);
}

void ZaltViewController::forgetRequests()
{
    // The pending request's callback calls this controller: it must not outlive the link.
    if (m_zaltEngine)
        m_zaltEngine->cancel(m_startedRequest);
    m_startedRequest = m_appliedRequest = m_baseRequest = m_earlyRequest = 0;
}

void ZaltViewController::calculatorViewTextChanged(zaltview::CalculatorView *, zalt::TextRange editedRange,
                                                   qsizetype replacedLength,
                                                   const std::optional<zalt::LineChange> &lines)
{
    if (!m_calculatorView)
        return;
    // An edit of the text this controller handed the engine last goes over as the edit alone, with
    // the request whose answer the window shows and the rows the edit emptied: the engine works out
    // which lines it reached and answers with only what shows otherwise, and what the rows wait
    // for. A change of all of the text (a new text, a long one still arriving) goes over whole.
    std::optional<zalt::ZaltEngine::TextEdit> edit;
    if (m_startedRequest != 0 &&
        (editedRange.location > 0 || editedRange.length < m_calculatorView->textLength()))
        edit = zalt::ZaltEngine::TextEdit{editedRange.location, replacedLength,
                                          m_calculatorView->text(editedRange), lines};
    startCalculation(edit);
}

void ZaltViewController::recalculate()
{
    startCalculation(std::nullopt);
}

void ZaltViewController::startCalculation(const std::optional<zalt::ZaltEngine::TextEdit> &edit)
{
    if (!m_calculatorView || !m_zaltEngine)
        return;
    zalt::Context context;
    context.setPrecision(m_precision);
    m_zaltEngine->setShownLines(m_calculatorView->shownLines());
    // The engine keeps only the newest request: the callbacks of earlier ones never run, and this
    // one is withdrawn when the controller, its view or its engine goes.
    const auto apply = [this](const zalt::ZaltEngine::Answer &answer) { applyResult(answer); };
    // The engine refuses an edit it cannot apply (0): the whole text goes instead.
    const quint64 request = edit ? m_zaltEngine->calculateEdit(*edit, context, apply, m_baseRequest) : 0;
    if (request != 0) {
        m_startedRequest = request;
        return;
    }
    m_startedRequest = m_zaltEngine->calculate(m_calculatorView->text(), context, apply);
    m_baseRequest = 0;
}

bool ZaltViewController::calculatorViewResultsPending(const zaltview::CalculatorView *) const
{
    return m_zaltEngine && resultsPending();
}

bool ZaltViewController::calculatorViewResultsIn(const zaltview::CalculatorView *, int first, int last) const
{
    return !m_zaltEngine || resultsIn(first, last);
}

void ZaltViewController::calculatorViewWhenResultsIn(zaltview::CalculatorView *, int first, int last,
                                                     std::function<void()> action,
                                                     std::function<void()> timedOut)
{
    whenResultsIn(first, last, std::move(action), std::move(timedOut));
}

void ZaltViewController::calculatorViewShownLinesChanged(zaltview::CalculatorView *, int first, int last)
{
    if (m_zaltEngine)
        m_zaltEngine->setShownLines({first, last + 1});
}

bool ZaltViewController::resultsIn(int first, int last) const
{
    return !resultsPending() || answeredEarly(m_startedRequest, first, last);
}

bool ZaltViewController::answeredEarly(quint64 request, int first, int last) const
{
    return request == m_earlyRequest &&
           std::any_of(m_earlyLines.begin(), m_earlyLines.end(),
                       [&](const zalt::LineSpan &lines) { return lines.first <= first && last < lines.end; });
}

void ZaltViewController::whenResultsCurrent(std::function<void()> action, std::function<void()> timedOut)
{
    whenResultsIn(0, std::numeric_limits<int>::max() - 1, std::move(action), std::move(timedOut));
}

void ZaltViewController::whenResultsIn(int first, int last, std::function<void()> action,
                                       std::function<void()> timedOut)
{
    if (!m_zaltEngine || resultsIn(first, last)) {
        action();
        return;
    }
    m_waitingActions.push_back({m_startedRequest, first, last, QDeadlineTimer(m_resultsWaitLimit),
                                std::move(action), std::move(timedOut)});
    if (!m_waitTimer.isActive())
        m_waitTimer.start(m_resultsWaitLimit);
}

void ZaltViewController::runWaitingActions()
{
    // An action may start another calculation or ask to wait again: take out the ones to run first,
    // in the order they were asked.
    std::vector<std::function<void()>> ready;
    for (auto waiting = m_waitingActions.begin(); waiting != m_waitingActions.end();) {
        if (waiting->request <= m_appliedRequest ||
            answeredEarly(waiting->request, waiting->first, waiting->last)) {
            ready.push_back(std::move(waiting->action));
            waiting = m_waitingActions.erase(waiting);
        } else {
            ++waiting;
        }
    }
    if (m_waitingActions.empty())
        m_waitTimer.stop();
    for (const std::function<void()> &action : ready)
        action();
}

void ZaltViewController::dropExpiredActions()
{
    std::vector<std::function<void()>> expired;
    // All wait equally long, so the oldest expire first.
    while (!m_waitingActions.empty() && m_waitingActions.front().deadline.hasExpired()) {
        expired.push_back(std::move(m_waitingActions.front().timedOut));
        m_waitingActions.pop_front();
    }
    if (!m_waitingActions.empty())
        m_waitTimer.start(std::max<qint64>(0, m_waitingActions.front().deadline.remainingTime()));
    for (const std::function<void()> &timedOut : expired) {
        if (timedOut)
            timedOut();
    }
}

QString ZaltViewController::latestText() const
{
    const std::lock_guard lock(m_latestTextMutex);
    return m_latestTextEngine ? m_latestTextEngine->latestText() : QString();
}

void ZaltViewController::applyResult(const zalt::ZaltEngine::Answer &answer)
{
    // A whole answer is the applied one before the view shows it, so that the view sees its results
    // as those of the text as it is now.
    zalt::ContextPtr context;
    if (!answer.early) {
        m_appliedRequest = m_baseRequest = answer.requestId;
        context = answer.context ? answer.context : std::make_shared<zalt::Context>();
        m_resultContext = context;
    } else {
        // Likewise the lines of an early answer are in before the view shows them: it tells its rows
        // of an earlier text from those of this one.
        if (m_earlyRequest != answer.requestId)
            m_earlyLines.clear();
        m_earlyRequest = answer.requestId;
        m_earlyLines.push_back(*answer.early);
    }
    // The lines the answer holds; the view keeps the others as they are.
    QList<zaltview::ParagraphResult> paragraphs;
    paragraphs.reserve(answer.lines.size());
    for (const zalt::ZaltEngine::Answer::Line &line : answer.lines)
        paragraphs.append({int(line.index), line.attributedText,
                           line.formattedResult.regular().value_or(QString()),
                           line.formattedResult.shortForm().value_or(QString())});
    if (m_calculatorView)
        m_calculatorView->showResults(paragraphs);
    // An early answer leaves the lines below and the total line as they are, and the answer the
    // next edit builds on: what waited for its lines can go.
    if (answer.early) {
        runWaitingActions();
        return;
    }
    // The delegate hears of it last (the total line).
    if (m_delegate)
        m_delegate->zaltViewControllerDidCalculate(this, context);
    // Last, so that what waited sees the results and what the delegate made of them (the total).
    runWaitingActions();
}

std::optional<ZaltViewController::PrintJob>
ZaltViewController::preparePrint(const QString &totalLine, const QString &proposedFile) const
{
    if (!m_calculatorView || !m_zaltEngine)
        return std::nullopt;
    PrintJob job;
    // A window of its own that is never shown on screen; printing lays it out off-screen.
    job.view = std::make_unique<zaltview::CalculatorView>();
    job.view->setGeometry(0, 0, m_calculatorView->width(), m_calculatorView->height());
    job.view->applyTheme(zaltview::CalculatorTheme::printTheme());
    job.view->setResultsSeparatorHidden(true);
    // What the view shows now; nothing is calculated for printing.
    job.view->setText(m_calculatorView->text());
    job.view->setRowResults(m_calculatorView->rowResults());
    job.view->setResultPanelWidth(printResultPanelWidth);
    job.view->setResultRightMargin(0);
    job.view->setTextContainerInset({0, 0});

    job.operation = job.view->buildPrintOperation();
    job.operation->setTotalLine(totalLine);
    job.operation->setOutputFileName(proposedFile);
    job.operation->printInfo().verticallyCentered = false;
    const QSizeF paper = job.operation->printInfo().paperSize();
    job.view->resize(qRound(paper.width() - printPaperAllowance),
                     qRound(paper.height() - printPaperAllowance));
    return job;
}

void ZaltViewController::print(const QString &totalLine, const QString &proposedFile)
{
    std::optional<PrintJob> job = preparePrint(totalLine, proposedFile);
    // Printed or cancelled: either way there is nothing more to do.
    if (job && runPrintJob)
        runPrintJob(*job);
}

} // namespace zaltbridge
