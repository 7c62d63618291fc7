#include "platform/audio/internal/FluidSynthesizer.h"

#include <fluidsynth.h>

#include <mutex>

namespace plat {

namespace {
constexpr int kDrumBank = 128;

bool validChannel(int c) { return c >= 0 && c < Synthesizer::kChannels; }
bool valid7(int v) { return v >= 0 && v <= 127; }

// FluidSynth reports through its log; the program reports through results.
void quiet(int, const char*, void*) {}
}  // namespace

struct FluidSynthesizer::Impl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  AudioOutput* output = nullptr;  // started by this synthesiser
  int soundFont = -1;
  bool drums[kChannels] = {};
};

FluidSynthesizer::~FluidSynthesizer() {
  if (!m_impl) return;
  if (m_impl->output) m_impl->output->stop();
  if (m_impl->synth) delete_fluid_synth(m_impl->synth);
  if (m_impl->settings) delete_fluid_settings(m_impl->settings);
  delete m_impl;
}

FluidSynthesizer* FluidSynthesizer::Create(const std::string& soundFont, AudioOutput* output) {
  const int sampleRate = output ? output->sampleRate() : 44100;
  static std::once_flag logOnce;
  std::call_once(logOnce, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, quiet, nullptr);
  });
  FluidSynthesizer* s = new FluidSynthesizer;
  s->m_impl = new Impl;
  s->m_sampleRate = sampleRate;
  Impl& m = *s->m_impl;
  m.settings = new_fluid_settings();
  if (!m.settings) {
    delete s;
    return nullptr;
  }
  fluid_settings_setnum(m.settings, "synth.sample-rate", double(sampleRate));
  fluid_settings_setint(m.settings, "synth.midi-channels", kChannels);
  fluid_settings_setint(m.settings, "synth.threadsafe-api", 1);
  // Offline rendering must not depend on the machine: no chorus or reverb
  // threads, one rendering thread.
  fluid_settings_setint(m.settings, "synth.cpu-cores", 1);
  // A General MIDI SoundFont is well over 100 MB: read only its presets now
  // and each instrument's samples when a channel first selects it, so that
  // start-up does not wait for samples no score uses.
  fluid_settings_setint(m.settings, "synth.dynamic-sample-loading", 1);
  m.synth = new_fluid_synth(m.settings);
  if (!m.synth) {
    delete s;
    return nullptr;
  }
  m.soundFont = fluid_synth_sfload(m.synth, soundFont.c_str(), 1);
  if (m.soundFont == FLUID_FAILED) {
    delete s;
    return nullptr;
  }
  const std::string::size_type slash = soundFont.rfind('/');
  s->m_name = soundFont.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string::size_type dot = s->m_name.rfind('.');
  if (dot != std::string::npos && dot > 0) s->m_name.erase(dot);
  s->SetDrumChannel(9, true);
  // An output that does not start leaves the synthesiser silent, not failed.
  fluid_synth_t* synth = m.synth;
  if (output && output->channels() == 2 &&
      output->start([synth](float* samples, size_t frames) {
        fluid_synth_write_float(synth, int(frames), samples, 0, 2, samples, 1, 2);
      }))
    m.output = output;
  return s;
}

bool FluidSynthesizer::NoteOn(int channel, int note, int velocity) {
  if (!validChannel(channel) || !valid7(note) || !valid7(velocity)) return false;
  if (velocity == 0) return NoteOff(channel, note);
  return fluid_synth_noteon(m_impl->synth, channel, note, velocity) == FLUID_OK;
}

bool FluidSynthesizer::NoteOff(int channel, int note) {
  if (!validChannel(channel) || !valid7(note)) return false;
  fluid_synth_noteoff(m_impl->synth, channel, note);  // a note that does not sound is no failure
  return true;
}

bool FluidSynthesizer::Controller(int channel, int controller, int value) {
  if (!validChannel(channel) || !valid7(controller) || !valid7(value)) return false;
  return fluid_synth_cc(m_impl->synth, channel, controller, value) == FLUID_OK;
}

bool FluidSynthesizer::Program(int channel, int program) {
  if (!validChannel(channel) || !valid7(program)) return false;
  const int bank = m_impl->drums[channel] ? kDrumBank : 0;
  if (fluid_synth_program_select(m_impl->synth, channel, unsigned(m_impl->soundFont), unsigned(bank),
                                 unsigned(program)) == FLUID_OK)
    return true;
  // Not in the SoundFont: a program change finds the nearest preset.
  fluid_synth_bank_select(m_impl->synth, channel, unsigned(bank));
  return fluid_synth_program_change(m_impl->synth, channel, program) == FLUID_OK;
}

std::string FluidSynthesizer::InstrumentName(int program, bool drums) const {
  if (!valid7(program)) return "";
  fluid_sfont_t* font = fluid_synth_get_sfont_by_id(m_impl->synth, m_impl->soundFont);
  fluid_preset_t* preset = font ? fluid_sfont_get_preset(font, drums ? kDrumBank : 0, program) : nullptr;
  const char* name = preset ? fluid_preset_get_name(preset) : nullptr;
  return name ? name : "";
}

bool FluidSynthesizer::SetDrumChannel(int channel, bool drums) {
  if (!validChannel(channel)) return false;
  m_impl->drums[channel] = drums;
  fluid_synth_set_channel_type(m_impl->synth, channel, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
  return Program(channel, 0);
}

bool FluidSynthesizer::ResetChannel(int channel) {
  if (!validChannel(channel)) return false;
  fluid_synth_all_sounds_off(m_impl->synth, channel);
  return fluid_synth_cc(m_impl->synth, channel, 121, 0) == FLUID_OK;  // reset all controllers
}

bool FluidSynthesizer::Render(int16_t* stereo, int frames) {
  if (!stereo || frames < 0) return false;
  return fluid_synth_write_s16(m_impl->synth, frames, stereo, 0, 2, stereo, 1, 2) == FLUID_OK;
}

}  // namespace plat
