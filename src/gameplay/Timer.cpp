#include "gameplay/Timer.h"

#include <cstdlib>
#include <string>

#include "gameplay/GameManager.h"
#include "platform/core/Time.h"

namespace sq {

namespace {

// C#'s "00" format: at least two digits, the sign in front of them.
std::string TwoDigits(int value)
{
    std::string digits = std::to_string(std::abs(value));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

void Timer::OnEnable()
{
    if (enabledBefore_) return;
    enabledBefore_ = true;
    _playingTickingSound = false;
    if (_audioSource) _audioSource->clip = _tickingSoundClip;
}

void Timer::set(float time, Text* text)
{
    _time = time;
    _timerText = text;
}

void Timer::Update()
{
    _time -= Time::deltaTime;
    const int s = static_cast<int>(_time);
    _min = s / 60;
    _sec = s % 60;
    // "{0:00}:{1:00}": the remainder keeps the sign of s, so -1.2 s shows 00:-01.
    if (_timerText) _timerText->text = TwoDigits(_min) + ":" + TwoDigits(_sec);

    if (_time < 10 && !_playingTickingSound && _tickingSound) {
        _playingTickingSound = true;
        if (_audioSource) {
            _audioSource->Play();
            _audioSource->loop = true;
        }
    } else if (_time <= 0) {
        TimeOver();
    }
}

void Timer::TimeOver()
{
    GameManager* director = GameManager::instance.get();
    // A win or a fail already under way owns the ending, and a level that
    // never began has none.
    if (!director || director->levelStopped() || director->getGameOverState()) return;
    StartCoroutine(director->GameOver(0.5f));
    setEnabled(false);
}

void Timer::Reflect(Reflector& r)
{
    r.Field("_time", &Timer::_time);
    r.Field("_tickingSound", &Timer::_tickingSound);
    r.Field("_audioSource", &Timer::_audioSource);
    r.Field("_tickingSoundClip", &Timer::_tickingSoundClip);
    r.Field("_min", &Timer::_min);
    r.Field("_sec", &Timer::_sec);
    r.Field("_playingTickingSound", &Timer::_playingTickingSound);
    r.Field("_timerText", &Timer::_timerText);
    r.Operation("set", &Timer::set);
    r.Operation("getRemainingTime", &Timer::getRemainingTime);
}

}  // namespace sq
