#pragma once
// What the Align Files and HDR Options tests share: a private settings and data folder, scripted
// message-box answers, and a bracket of scene pictures with a known shift.

#include "QtTestApp.h"
#include "TempDir.h"
#include "platform/base/MessageBox.h"
#include "tests/create/core/AlignFixtures.h"

#include <QByteArray>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

// Settings and data files of these tests go to a folder of their own, never the user's.
inline const std::string& IsolatedHome()
{
    static TempDir folder;
    static const bool set = [] {
        setenv("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.Path() + "/data").c_str(), 1);
        return true;
    }();
    (void)set;
    return folder.Path();
}

// Answers message boxes from a script (IDOK when it runs out) and records their texts.
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::deque<int> answers = {}) : m_answers(std::move(answers))
    {
        m_previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            texts.push_back(text);
            if (m_answers.empty())
                return int(IDOK);
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~ScriptedMessages() { SetMessageBoxHandler(m_previous); }
    void Answer(std::deque<int> answers) { m_answers = std::move(answers); }

    std::vector<std::string> texts;

private:
    std::deque<int> m_answers;
    MessageBoxHandler m_previous;
};

// The reference at EV 0 and shifted copies of the same scene at other EVs.
inline SourceExposureList ShiftedBracket(int width, int height, std::vector<SceneTransform> others)
{
    SourceExposureList list;
    list.push_back(ScenePicture(width, height));
    list.front()->path = "/photos/middle.jpg";
    float ev = 1.0f;
    for (const SceneTransform& transform : others) {
        list.push_back(ScenePicture(width, height, transform, false, ev));
        list.back()->path = "/photos/frame" + std::to_string(int(ev)) + ".jpg";
        ev += 1.0f;
    }
    return list;
}
