/*
 * Feeds requests to an import queue whose reader is replaced by one that waits at a gate, and
 * checks what the queue hands back. Reads run on a worker; their results come through the callback
 * given to the queue's constructor and are kept in placed, while the files of a stopped read come
 * by signal and are kept in stopped. The gate is touched by both the worker and the test's thread,
 * which lets a test hold a read in progress, act on the queue, and then let the read finish.
 */
#include <workarea/ModelImportQueue.h>

#include <import/ImportResult.h>
#include <platform/Job.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

using fenrik::test::waitUntil;

namespace {

// Holds each read until opened; shared with the worker's copy of the reader.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    // Counts reads that have reached the gate, waiting ones included. It is atomic because tests
    // read it without taking the mutex.
    std::atomic<int> entered{0};

    // The count goes up before the wait, so a test can tell that a read is being held. The
    // predicate covers spurious wakeups and lets a read that comes after the opening go straight
    // through.
    void pass()
    {
        ++entered;
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return isOpen; });
    }
    // The flag changes under the mutex, so a reader between its check and its sleep cannot miss
    // the notification. Nothing closes the gate again.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }
};

struct Placed
{
    ModelImportQueue::Request request;
    std::vector<std::string> paths;
    QString error;
};

class ModelImportQueueTest : public ::testing::Test
{
protected:
    // The callback must not run during construction: placed is declared after queue and does not
    // exist yet at that point.
    ModelImportQueueTest()
        : queue(new ModelImportQueue(&page, [this](const ModelImportQueue::Request &request,
                                                   std::vector<ImportResult> results,
                                                   const QString &error) {
              Placed one{request, {}, error};
              for (const ImportResult &result : results)
                  one.paths.push_back(result.path);
              placed.push_back(one);
          }))
    {
        QObject::connect(queue, &ModelImportQueue::stopped, queue,
                         [this](const QStringList &files) { stopped.push_back(files); });
    }
    // Frees a read still held when a test ends early on a failed assertion; otherwise its worker
    // would wait forever.
    ~ModelImportQueueTest() override { gate->open(); }

    // Reads a file as its name, once the gate is open.
    void holdReads()
    {
        // The gate is captured by shared pointer and the fixture is not captured, so a read may
        // outlast the test.
        queue->readModelOnWorker = [gate = gate](const std::wstring &path, JobContext &) {
            gate->pass();
            ImportResult result;
            result.path = QString::fromStdWString(path).toStdString();
            return result;
        };
    }

    QWidget page;
    ModelImportQueue *queue;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::vector<Placed> placed;
    std::vector<QStringList> stopped;
};

TEST_F(ModelImportQueueTest, RequestsArePlacedInTurnWithWhatTheirFilesRead)
{
    holdReads();
    gate->open();
    // The two requests carry opposite flags, so mixing up the requests or their flags would show
    // below.
    queue->enqueue({{QStringLiteral("a.stl"), QStringLiteral("b.stl")}, true, false});
    queue->enqueue({{QStringLiteral("c.step")}, false, true});
    ASSERT_TRUE(waitUntil([&] { return placed.size() == 2 && !queue->isImporting(); }));
    EXPECT_EQ(placed[0].request.files, QStringList({"a.stl", "b.stl"}));
    EXPECT_TRUE(placed[0].request.warnOnFailure);
    EXPECT_FALSE(placed[0].request.chooseModel);
    EXPECT_EQ(placed[0].paths, std::vector<std::string>({"a.stl", "b.stl"}));
    EXPECT_TRUE(placed[0].error.isEmpty());
    EXPECT_EQ(placed[1].request.files, QStringList({"c.step"}));
    EXPECT_FALSE(placed[1].request.warnOnFailure);
    EXPECT_TRUE(placed[1].request.chooseModel);
    EXPECT_EQ(placed[1].paths, std::vector<std::string>({"c.step"}));
    EXPECT_TRUE(stopped.empty());
}

TEST_F(ModelImportQueueTest, AStoppedReadIsNotPlacedEvenWhenItEndsAndTheRequestsBehindItGo)
{
    holdReads();
    queue->enqueue({{QStringLiteral("held.stl")}, true, false});
    queue->enqueue({{QStringLiteral("waiting.stl")}, true, false});
    // Waits until the first read is at the gate, so that the stop meets a running read and not one
    // yet to start.
    ASSERT_TRUE(waitUntil([&] { return gate->entered.load() == 1; }));
    EXPECT_TRUE(queue->isImporting());
    queue->stop();
    // The held read returns its file whole after the stop: it must still not be placed.
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !stopped.empty() && !queue->isImporting(); }));
    // Only the file being read is reported as stopped; waiting.stl is dropped without a mention.
    EXPECT_EQ(stopped, std::vector<QStringList>({QStringList({"held.stl"})}));
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(gate->entered.load(), 1) << "the waiting request was read";

    // The queue takes requests again after a stop.
    queue->enqueue({{QStringLiteral("next.stl")}, false, false});
    ASSERT_TRUE(waitUntil([&] { return placed.size() == 1; }));
    EXPECT_EQ(placed[0].paths, std::vector<std::string>({"next.stl"}));
}

TEST_F(ModelImportQueueTest, AReadThatFailsIsPlacedWithItsErrorAndNothingRead)
{
    queue->readModelOnWorker = [](const std::wstring &, JobContext &) -> ImportResult {
        // Thrown on the worker, the exception's text has to reach the callback as the error. A
        // failed read is still placed, and does not count as stopped.
        throw std::runtime_error("disk gone");
    };
    queue->enqueue({{QStringLiteral("a.stl")}, true, false});
    ASSERT_TRUE(waitUntil([&] { return placed.size() == 1 && !queue->isImporting(); }));
    EXPECT_TRUE(placed[0].paths.empty());
    EXPECT_TRUE(placed[0].error.contains(QStringLiteral("disk gone")))
        << placed[0].error.toStdString();
    EXPECT_TRUE(stopped.empty());
}

TEST_F(ModelImportQueueTest, HeldFilesCountAsAnImportUntilTakenOrStopped)
{
    queue->hold({QStringLiteral("a.stl")});
    EXPECT_TRUE(queue->isImporting());
    queue->stop();
    EXPECT_FALSE(queue->isImporting());
    // Stopping also drops the held files, so nothing is left to take.
    EXPECT_TRUE(queue->takeHeld().isEmpty());

    queue->hold({QStringLiteral("b.stl")});
    queue->hold({QStringLiteral("c.stl")});
    // Successive holds add up in order, and taking them ends the import state.
    EXPECT_EQ(queue->takeHeld(), QStringList({"b.stl", "c.stl"}));
    EXPECT_FALSE(queue->isImporting());
}

} // namespace
