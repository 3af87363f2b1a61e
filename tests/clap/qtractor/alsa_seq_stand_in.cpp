// The ALSA sequencer functions Qtractor 0.9.31 imports, for machines without /dev/snd/seq (CI
// containers): preloaded into Qtractor only, so that its audio engine starts without a MIDI
// device. A sequencer that opens, has no clients and no ports, and never delivers an event: the
// poll descriptor is a pipe that nothing writes to. Every other call succeeds and does nothing.
#include <poll.h>
#include <unistd.h>

extern "C" {

namespace {
// Read end at [0], write end at [1]; -1 marks a pipe not made yet. Both ends must stay open: with
// the write end closed, poll would report a hang-up on the read end at once instead of waiting.
int never[2] = {-1, -1};
// Only its address is used, as a non-null sequencer pointer; no function here reads or writes the
// bytes, and every open hands out the same one.
char handle[64];
}  // namespace

int snd_seq_open(void** seq, const char* name, int streams, int mode) {
    static_cast<void>(name), static_cast<void>(streams), static_cast<void>(mode);
    // Only the first open makes the pipe; later ones reuse it, which works because snd_seq_close
    // leaves it open. If pipe fails, *seq is not written.
    if (never[0] < 0 && pipe(never) != 0) return -1;
    *seq = handle;
    return 0;
}
int snd_seq_client_id(void* seq) {
    static_cast<void>(seq);
    return 128;
}
int snd_seq_poll_descriptors_count(void* seq, short events) {
    static_cast<void>(seq), static_cast<void>(events);
    // Must equal the number of entries snd_seq_poll_descriptors fills, since callers size their
    // array by it.
    return 1;
}
int snd_seq_poll_descriptors(void* seq, struct pollfd* fds, unsigned int space, short events) {
    static_cast<void>(seq);
    // No room for the one entry: fds is left untouched and the count returned is 0.
    if (space < 1) return 0;
    // Before a successful open this is -1, a descriptor that poll skips.
    fds[0].fd = never[0];
    fds[0].events = events;
    fds[0].revents = 0;
    return 1;
}
// Nothing ever arrives (-EAGAIN).
int snd_seq_event_input(void* seq, void** event) {
    static_cast<void>(seq);
    *event = nullptr;
    // A negative result ends a loop that reads until there is an error; 0 would claim an event
    // while the pointer is null.
    return -11;
}
int snd_seq_query_next_client(void* seq, void* info) {
    static_cast<void>(seq), static_cast<void>(info);
    // Negative on the very first call, so a walk over the clients ends before it begins and info
    // is never filled.
    return -1;
}
int snd_seq_query_next_port(void* seq, void* info) {
    static_cast<void>(seq), static_cast<void>(info);
    return -1;
}
int snd_seq_query_port_subscribers(void* seq, void* info) {
    static_cast<void>(seq), static_cast<void>(info);
    return -1;
}
const char* snd_seq_client_info_get_name(void* info) {
    static_cast<void>(info);
    // A string literal: never null, and not the caller's to free.
    return "";
}
const char* snd_seq_port_info_get_name(void* info) {
    static_cast<void>(info);
    return "";
}
unsigned int snd_seq_queue_tempo_get_skew(void* tempo) {
    static_cast<void>(tempo);
    // Must stay equal to the skew base below: the queue's speed is their ratio, 0x10000 / 0x10000
    // = 1, unskewed.
    return 0x10000;
}
unsigned int snd_seq_queue_tempo_get_skew_base(void* tempo) {
    static_cast<void>(tempo);
    return 0x10000;
}
// Data, not a function: ALSA's header macros index it by event type to test an event's class.
// Zero-filled, it puts no type in any class.
unsigned int snd_seq_event_types[256];

// The records Qtractor allocates by their size and fills through the calls below.
#define RECORD_SIZE(name) \
    unsigned long name(void) { return 512; }
// Each line defines a function returning 512 whatever the record. No function here writes into a
// record, so the size only has to serve the caller's own allocation.
RECORD_SIZE(snd_seq_client_info_sizeof)
RECORD_SIZE(snd_seq_port_info_sizeof)
RECORD_SIZE(snd_seq_port_subscribe_sizeof)
RECORD_SIZE(snd_seq_query_subscribe_sizeof)
RECORD_SIZE(snd_seq_queue_status_sizeof)
RECORD_SIZE(snd_seq_queue_tempo_sizeof)
RECORD_SIZE(snd_seq_queue_timer_sizeof)
RECORD_SIZE(snd_seq_remove_events_sizeof)

#define NOTHING(name) \
    int name(...) { return 0; }
NOTHING(snd_seq_close)
NOTHING(snd_seq_event_input_pending)
NOTHING(snd_seq_alloc_queue)
NOTHING(snd_seq_client_info_get_client)
NOTHING(snd_seq_client_info_set_client)
NOTHING(snd_seq_control_queue)
NOTHING(snd_seq_create_simple_port)
NOTHING(snd_seq_delete_simple_port)
NOTHING(snd_seq_drain_output)
NOTHING(snd_seq_drop_input)
NOTHING(snd_seq_drop_output)
NOTHING(snd_seq_event_output)
NOTHING(snd_seq_event_output_direct)
NOTHING(snd_seq_free_event)
NOTHING(snd_seq_free_queue)
NOTHING(snd_seq_get_any_client_info)
NOTHING(snd_seq_get_any_port_info)
NOTHING(snd_seq_get_port_info)
NOTHING(snd_seq_get_queue_status)
NOTHING(snd_seq_get_queue_tempo)
NOTHING(snd_seq_port_info_get_capability)
NOTHING(snd_seq_port_info_get_port)
NOTHING(snd_seq_port_info_set_client)
NOTHING(snd_seq_port_info_set_port)
NOTHING(snd_seq_port_info_set_timestamp_queue)
NOTHING(snd_seq_port_info_set_timestamp_real)
NOTHING(snd_seq_port_info_set_timestamping)
NOTHING(snd_seq_port_subscribe_set_dest)
NOTHING(snd_seq_port_subscribe_set_sender)
NOTHING(snd_seq_query_subscribe_get_addr)
NOTHING(snd_seq_query_subscribe_get_index)
NOTHING(snd_seq_query_subscribe_set_index)
NOTHING(snd_seq_query_subscribe_set_root)
NOTHING(snd_seq_query_subscribe_set_type)
NOTHING(snd_seq_queue_status_get_tick_time)
NOTHING(snd_seq_queue_tempo_set_ppq)
NOTHING(snd_seq_queue_tempo_set_skew)
NOTHING(snd_seq_queue_tempo_set_tempo)
NOTHING(snd_seq_queue_timer_set_id)
NOTHING(snd_seq_queue_timer_set_type)
NOTHING(snd_seq_remove_events)
NOTHING(snd_seq_remove_events_set_channel)
NOTHING(snd_seq_remove_events_set_condition)
NOTHING(snd_seq_remove_events_set_queue)
NOTHING(snd_seq_remove_events_set_tag)
NOTHING(snd_seq_remove_events_set_time)
NOTHING(snd_seq_set_client_name)
NOTHING(snd_seq_set_port_info)
NOTHING(snd_seq_set_queue_tempo)
NOTHING(snd_seq_set_queue_timer)
NOTHING(snd_seq_subscribe_port)
NOTHING(snd_seq_unsubscribe_port)

}  // extern "C"
