/*
 * Plays a tone through OpenAL's wave driver and reads back the file it writes. The test makes a
 * folder with a configuration, then starts a child process that opens the real output, plays for a
 * moment and exits with a code. The parent judges that code, parses the wave file and looks for
 * sound in it. Folder and exit code are all that the two processes share, and the folder's path
 * travels in an environment variable.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundEmitter.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>
#include <vector>

namespace gloam::test {
namespace {

// The child's exit code for "cannot be tried here", kept apart from 0 so that the parent can skip
// instead of fail.
constexpr int kNoWaveDriver = 77;
constexpr const char* kFolderVariable = "GLOAM_TEST_WAVE_FOLDER";

// The folder of the files, made by the test and handed to the process it starts.
std::filesystem::path waveFolder() {
    // The child runs the test from its start again. Finding the variable set, it takes the
    // parent's folder and does not make one of its own.
    if (const char* folder = std::getenv(kFolderVariable)) return folder;
    std::string pattern = (std::filesystem::temp_directory_path() / "gloam-wave-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer. On failure
    // an empty path goes back, which the test asserts against.
    if (!mkdtemp(pattern.data())) return {};
    setenv(kFolderVariable, pattern.c_str(), 1);
    return pattern;
}

// Runs in a process of its own: OpenAL chooses its driver once, when it first starts.
int playIntoWaveFile(const std::filesystem::path& config) {
    // Both variables must be set before the output is opened, as OpenAL reads them when it starts.
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    auto output = AudioOutput::open({});
    if (!output || output->deviceName().find("Wave") == std::string::npos) return kNoWaveDriver;

    Runtime runtime;
    Scene& scene = runtime.scenes().loadEmpty("Room");
    std::vector<float> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 22050.0f);
    SoundClip tone("Tone", std::move(samples), 22050);
    auto* emitter = scene.createObject("Speaker").addComponent<SoundEmitter>();
    emitter->setClip(&tone);
    emitter->loop = true;
    emitter->play();
    // The wave driver mixes on real time: a few frames a little apart.
    for (int i = 0; i < 20; ++i) {
        runtime.step(1.0f / 60.0f);
        output->update(runtime);
        // Twenty waits of 20 ms give the driver at least 0.4 s in which to write.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Done here while the tone and the Runtime still exist: locals go in reverse order, so
    // `output`, declared first, would otherwise outlive them.
    output.reset();  // closing the device completes the file's header
    return 0;
}

// `bits` stays 0 when the file is no wave file or has no usable format chunk.
struct WaveData {
    int bits = 0;
    std::vector<float> samples;
};

// The samples of a PCM (16-bit) or float (32-bit) RIFF wave file, read to its end when the
// data chunk's size was never filled in.
WaveData readWave(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    WaveData wave;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return wave;
    // Copies the bytes because a chunk need not start at an aligned address. The caller makes sure
    // that four bytes are there.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    size_t at = 12;
    // Each chunk is a 4-byte name, a 4-byte size and then its body; the loop ends when no full
    // header is left.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && body + 16 <= bytes.size()) {
            uint16_t bits;
            std::memcpy(&bits, bytes.data() + body + 14, 2);
            wave.bits = bits;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // A size of 0, or one that runs past the file, means reading to the file's end.
            const size_t end = (size == 0 || body + size > bytes.size()) ? bytes.size() : body + size;
            // The width must be known by now, so the format chunk has to come before the data. Of
            // the two loops at most one runs, and a width other than 16 or 32 yields no samples.
            for (size_t p = body; wave.bits == 16 && p + 2 <= end; p += 2) {
                int16_t s;
                std::memcpy(&s, bytes.data() + p, 2);
                wave.samples.push_back(static_cast<float>(s) / 32768.0f);
            }
            for (size_t p = body; wave.bits == 32 && p + 4 <= end; p += 4) {
                float s;
                std::memcpy(&s, bytes.data() + p, 4);
                wave.samples.push_back(s);
            }
            break;
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one more, so the
        // next starts 6 on.
        at = body + size + (size & 1);
    }
    return wave;
}

TEST(WaveDriverTest, TheWaveDriverWritesWhatPlaysToItsFile) {
    const std::filesystem::path folder = waveFolder();
    ASSERT_FALSE(folder.empty());
    const std::filesystem::path wav = folder / "out.wav";
    const std::filesystem::path config = folder / "alsoft.conf";
    {
        // The block closes the stream, so the configuration is fully written before the child
        // reads it.
        std::ofstream conf(config);
        conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
             << "[wave]\nfile = " << wav.string() << "\n";
    }

    // In this style the child starts the test program anew instead of carrying on from a fork, so
    // it has a fresh OpenAL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int status = -1;
    // The predicate runs in the parent and accepts any ending, storing the status so that a
    // missing driver can be told from a failure.
    EXPECT_EXIT(std::exit(playIntoWaveFile(config)), [&status](int s) { status = s; return true; }, "");
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoWaveDriver) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "OpenAL has no wave driver here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);

    const WaveData wave = readWave(wav);
    // Removed before the checks below, so a failed one leaves no files behind.
    std::filesystem::remove_all(folder);
    unsetenv(kFolderVariable);
    ASSERT_TRUE(wave.bits == 16 || wave.bits == 32) << "bits per sample: " << wave.bits;
    // 4410 floats are 2205 stereo frames, 0.05 s at 44100.
    ASSERT_GT(wave.samples.size(), 4410u) << "at least a twentieth of a second of stereo";
    float peak = 0;
    for (float s : wave.samples) peak = std::max(peak, std::abs(s));
    // The tone's amplitude is 0.5, so 0.1 leaves room for the mixer's own scaling while still
    // ruling out silence.
    EXPECT_GT(peak, 0.1f);
}

}  // namespace
}  // namespace gloam::test
