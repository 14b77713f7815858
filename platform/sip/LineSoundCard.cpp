/*
 * Offers a CallAudio to the media library as a sound card with one reading and one writing filter.
 * install() notes the audio under its factory and registers the card description, whereupon
 * detect() looks the audio up and adds a card. The card creates the filters, and the ticker runs
 * them: the reader pulls samples from the CallAudio into the call, the writer pushes the caller's
 * samples to it. Card and filters each hold their own share of the audio, so it lives as long as
 * the last of them. The mutex guards just the map from factory to audio.
 */
#include "platform/sip/LineSoundCard.h"

#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/mssndcard.h>
#include <mediastreamer2/msticker.h>

#include <map>
#include <mutex>

namespace platform::sip {

namespace {

constexpr char kDriver[] = "Orvanto";
constexpr char kCardName[] = "line";

// The card of each factory: the manager finds its cards again whenever it reloads them.
std::mutex g_lock;
std::map<MSFactory*, std::shared_ptr<CallAudio>> g_audioOf;

std::shared_ptr<CallAudio>* audioOfCard(MSSndCard* card) { return static_cast<std::shared_ptr<CallAudio>*>(card->data); }

// --- the filters, run by the media ticker -------------------------------------------------------

struct FilterState {
    // A share of its own, so the filter can go on running after its card has been destroyed.
    std::shared_ptr<CallAudio> audio;
};

CallAudio& audioOf(MSFilter* f) { return *static_cast<FilterState*>(f->data)->audio; }

void filterUninit(MSFilter* f)
{
    delete static_cast<FilterState*>(f->data);
    f->data = nullptr;
}

// At 8000 Hz a tick of 10 ms gives 80 samples. Multiplying before dividing matters, as 10 / 1000
// would be 0 in whole numbers.
size_t samplesPerTick(MSFilter* f) { return size_t(CallAudio::kRate) * f->ticker->interval / 1000; }

void readerProcess(MSFilter* f)
{
    const size_t n = samplesPerTick(f);
    mblk_t* m = allocb(int(n * sizeof(int16_t)), 0);
    audioOf(f).fill(reinterpret_cast<int16_t*>(m->b_wptr), n);
    // The write pointer marks the end of the data; unmoved, the block would count as empty. The
    // queue then takes the block over.
    m->b_wptr += n * sizeof(int16_t);
    ms_queue_put(f->outputs[0], m);
}

void writerProcess(MSFilter* f)
{
    CallAudio& audio = audioOf(f);
    // Several blocks or none may wait at a tick. Each one taken from the queue belongs to this
    // filter and must be freed here.
    while (mblk_t* m = ms_queue_get(f->inputs[0])) {
        audio.heard(reinterpret_cast<const int16_t*>(m->b_rptr), size_t(m->b_wptr - m->b_rptr) / sizeof(int16_t));
        freemsg(m);
    }
    // Comes after the queue is drained, so the tick's sound is handed over before its time is
    // reported, and runs even when no block came.
    audio.heardTick(samplesPerTick(f));
}

// Only the call's own format: the stack puts a resampler in front of a card that will not take its rate.
int setRate(MSFilter*, void* arg) { return *static_cast<int*>(arg) == CallAudio::kRate ? 0 : -1; }
int getRate(MSFilter*, void* arg)
{
    *static_cast<int*>(arg) = CallAudio::kRate;
    return 0;
}
// Mono only: 1 is accepted with 0, another count is refused with -1.
int setChannels(MSFilter*, void* arg) { return *static_cast<int*>(arg) == 1 ? 0 : -1; }
int getChannels(MSFilter*, void* arg)
{
    *static_cast<int*>(arg) = 1;
    return 0;
}

// Both filters share this table; the zero entry ends it.
MSFilterMethod g_methods[] = {
    {MS_FILTER_SET_SAMPLE_RATE, setRate},
    {MS_FILTER_GET_SAMPLE_RATE, getRate},
    {MS_FILTER_SET_NCHANNELS, setChannels},
    {MS_FILTER_GET_NCHANNELS, getChannels},
    {0, nullptr},
};

MSFilterDesc g_readerDesc = {MS_FILTER_PLUGIN_ID, "OrvantoLineRead", "The line's sound into the call",
                             MS_FILTER_OTHER, nullptr, 0, 1, nullptr, nullptr, readerProcess, nullptr, filterUninit,
                             g_methods, 0};
// A pump: called every tick, also when no sound of the caller came, so silence can be kept in time.
MSFilterDesc g_writerDesc = {MS_FILTER_PLUGIN_ID, "OrvantoLineWrite", "The caller's sound to the line",
                             MS_FILTER_OTHER, nullptr, 1, 0, nullptr, nullptr, writerProcess, nullptr, filterUninit,
                             g_methods, MS_FILTER_IS_PUMP};

MSFilter* createFilter(MSSndCard* card, MSFilterDesc* desc)
{
    auto* audio = audioOfCard(card);
    // A duplicate of a card without audio holds an empty pointer, so both the pointer and what it
    // points to are tested.
    if (!audio || !*audio)
        return nullptr;
    MSFilter* f = ms_factory_create_filter_from_desc(ms_snd_card_get_factory(card), desc);
    // The descriptions have no init function, so the state is attached here, before the filter is
    // handed out; filterUninit() deletes it.
    if (f)
        f->data = new FilterState{*audio};
    return f;
}

// --- the card --------------------------------------------------------------------------------------

MSFilter* createReader(MSSndCard* card) { return createFilter(card, &g_readerDesc); }
MSFilter* createWriter(MSSndCard* card) { return createFilter(card, &g_writerDesc); }

// Deletes the card's own heap-held share; the CallAudio itself goes when no other share is left.
void cardUninit(MSSndCard* card)
{
    delete audioOfCard(card);
    card->data = nullptr;
}

// Declared ahead because g_cardDesc names both, while newCard(), which both call, needs
// g_cardDesc.
MSSndCard* cardDuplicate(MSSndCard* card);
void detect(MSSndCardManager* m);

MSSndCardDesc g_cardDesc = {
    kDriver, detect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, createReader, createWriter, cardUninit,
    cardDuplicate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

MSSndCard* newCard(const std::shared_ptr<CallAudio>& audio)
{
    MSSndCard* card = ms_snd_card_new(&g_cardDesc);
    if (!card)
        return nullptr;
    card->name = ms_strdup(kCardName);
    card->capabilities = MS_SND_CARD_CAP_CAPTURE | MS_SND_CARD_CAP_PLAYBACK;
    card->device_type = MS_SND_CARD_DEVICE_TYPE_TELEPHONY;
    card->preferred_sample_rate = CallAudio::kRate;
    card->latency = 0;
    card->data = new std::shared_ptr<CallAudio>(audio);
    return card;
}

// Gives the copy a newly allocated share. With a common pointer, cardUninit() would delete it
// twice.
MSSndCard* cardDuplicate(MSSndCard* card)
{
    auto* audio = audioOfCard(card);
    return newCard(audio ? *audio : nullptr);
}

void detect(MSSndCardManager* m)
{
    std::shared_ptr<CallAudio> audio;
    {
        std::lock_guard<std::mutex> g(g_lock);
        const auto it = g_audioOf.find(m->factory);
        // A factory with no entry gets no card, which is how uninstall() takes effect at the next
        // detection.
        if (it == g_audioOf.end())
            return;
        // Copied out so that the calls into the library below run without the lock.
        audio = it->second;
    }
    if (MSSndCard* card = newCard(audio))
        ms_snd_card_manager_add_card(m, card);
}

} // namespace

std::string LineSoundCard::install(void* mediaFactory, std::shared_ptr<CallAudio> audio)
{
    auto* factory = static_cast<MSFactory*>(mediaFactory);
    MSSndCardManager* manager = factory ? ms_factory_get_snd_card_manager(factory) : nullptr;
    if (!manager || !audio)
        return {};
    {
        std::lock_guard<std::mutex> g(g_lock);
        // Must be in place before the registration below, since detect() looks here. The lock must
        // be released by then too: detect() takes the same mutex, which cannot be locked twice by
        // one thread.
        g_audioOf[factory] = std::move(audio);
    }
    ms_snd_card_manager_register_desc(manager, &g_cardDesc); // detects the card at once
    // Looks the card up by driver and card name joined with ": ", so the text follows both
    // constants.
    MSSndCard* card = ms_snd_card_manager_get_card(manager, (std::string(kDriver) + ": " + kCardName).c_str());
    return card ? std::string(ms_snd_card_get_string_id(card)) : std::string();
}

// Stops later detections only; cards already made keep their share of the audio.
void LineSoundCard::uninstall(void* mediaFactory)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_audioOf.erase(static_cast<MSFactory*>(mediaFactory));
}

} // namespace platform::sip
